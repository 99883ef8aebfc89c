#include "platform/gui/PlacementStore.h"

#include "platform/IniFile.h"
#include "platform/UserRegistry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// A top-level window's place, with its frame, on the screen it is on (or the first
// one): never larger than that screen and never beyond its edges. A placement saved
// while the window had grown past the screen would otherwise come back after a restart.
QRect fitToScreen(const QWidget* w, QRect r) {
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) {
        for (QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().intersects(r)) screen = s;
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return r;
    const QRect avail = screen->availableGeometry();
    // The frame the window manager adds: known once the window was framed, else a
    // title bar and borders of a common size.
    QMargins frame(w->geometry().left() - w->frameGeometry().left(),
                   w->geometry().top() - w->frameGeometry().top(),
                   w->frameGeometry().right() - w->geometry().right(),
                   w->frameGeometry().bottom() - w->geometry().bottom());
    if (frame.isNull()) frame = QMargins(8, 40, 8, 24);
    const QRect room = avail.marginsRemoved(frame);
    if (room.width() <= 0 || room.height() <= 0) return r;
    if (r.width() > room.width() || r.height() > room.height()) {
        // Too large: as large as the screen allows, in its middle.
        r.setWidth(std::min(r.width(), room.width()));
        r.setHeight(std::min(r.height(), room.height()));
        r.moveCenter(avail.center());
    }
    if (r.right() > room.right()) r.moveRight(room.right());
    if (r.bottom() > room.bottom()) r.moveBottom(room.bottom());
    if (r.left() < room.left()) r.moveLeft(room.left());
    if (r.top() < room.top()) r.moveTop(room.top());
    return r;
}

} // namespace

TFormStorage::TFormStorage(QWidget* form) : QObject(form), FForm(form) {
    setObjectName(QStringLiteral("FormStorage1"));
    form->installEventFilter(this);
}

TFormStorage::~TFormStorage() {
    // A window destroyed without a close event still keeps its place.
    if (FRestored && !FSaved) {
        try {
            SaveFormPlacement();
        } catch (const IniFileError&) {
            // nowhere to report it while the window goes away
        }
    }
}

void TFormStorage::FormDestroying() {
    if (FRestored && !FSaved) {
        try {
            SaveFormPlacement();
        } catch (const IniFileError&) {
            // nowhere to report it while the window goes away
        }
    }
    FSaved = true;
    FForm->removeEventFilter(this);
    disconnect(this, nullptr, nullptr, nullptr);
}

void TFormStorage::SetIniFile(const QString& fileName, const QString& section) {
    FUseRegistry = false;
    FFileName = fileName;
    FSection = section;
}

void TFormStorage::SetRegistry(const QString& key, const QString& section) {
    FUseRegistry = true;
    FFileName = key;
    FSection = section;
}

QWidget* TFormStorage::frame() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(FForm->parentWidget())) return sub;
    return FForm;
}

QString TFormStorage::read(const QString& name) const {
    if (FFileName.isEmpty()) return {};
    if (FUseRegistry) {
        UserRegistry reg(FFileName + u'/' + FSection);
        return reg.ReadString(name);
    }
    return IniFile(FFileName).ReadString(FSection, name, QString());
}

void TFormStorage::write(const QString& name, const QString& value) {
    if (FFileName.isEmpty()) return;
    if (FUseRegistry) {
        UserRegistry reg(FFileName + u'/' + FSection);
        reg.WriteString(name, value);
        reg.Sync();
        return;
    }
    IniFile(FFileName).WriteString(FSection, name, value);
}

QString TFormStorage::ReadValue(const QString& name, const QString& Default) const {
    return StoredValues.value(name, Default);
}

void TFormStorage::WriteValue(const QString& name, const QString& value) {
    StoredValues.insert(name, value);
}

void TFormStorage::RestoreFormPlacement() {
    FRestored = true;
    for (auto it = StoredValues.begin(); it != StoredValues.end(); ++it) {
        const QString v = read(it.key());
        if (!v.isNull() && !v.isEmpty()) it.value() = v;
    }
    QWidget* w = frame();
    const QString state = read(QStringLiteral("State"));
    if (FWhat == What::Placement) {
        bool okL, okT, okW, okH;
        const int l = read(QStringLiteral("Left")).toInt(&okL);
        const int t = read(QStringLiteral("Top")).toInt(&okT);
        const int wd = read(QStringLiteral("Width")).toInt(&okW);
        const int ht = read(QStringLiteral("Height")).toInt(&okH);
        if (okL && okT && okW && okH && wd > 0 && ht > 0) {
            QRect r(l, t, wd, ht);
            if (!w->parentWidget()) r = fitToScreen(w, r);
            w->setGeometry(r);
        }
    }
    if (state == QLatin1String("2"))
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    else if (state == QLatin1String("1"))
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    else if (state == QLatin1String("0"))
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    Q_EMIT RestorePlacement();
}

void TFormStorage::SaveFormPlacement() {
    FSaved = true;
    Q_EMIT SavePlacement();
    QWidget* w = frame();
    const Qt::WindowStates st = w->windowState();
    const QString state = (st & Qt::WindowMaximized)   ? QStringLiteral("2")
                          : (st & Qt::WindowMinimized) ? QStringLiteral("1")
                                                       : QStringLiteral("0");
    if (FWhat == What::Placement) {
        const QRect r = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
        write(QStringLiteral("Left"), QString::number(r.x()));
        write(QStringLiteral("Top"), QString::number(r.y()));
        write(QStringLiteral("Width"), QString::number(r.width()));
        write(QStringLiteral("Height"), QString::number(r.height()));
    }
    write(QStringLiteral("State"), state);
    for (auto it = StoredValues.cbegin(); it != StoredValues.cend(); ++it)
        write(it.key(), it.value());
}

bool TFormStorage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FForm) {
        if (event->type() == QEvent::Show && !FRestored) {
            RestoreFormPlacement();
        } else if (event->type() == QEvent::Hide && FRestored && !FForm->isMinimized()) {
            // Hidden by a close that went through (a refused close hides nothing).
            try {
                SaveFormPlacement();
            } catch (const IniFileError&) {
                // a placement that cannot be written is not worth stopping the close
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Provides two families of boxes: Qt message boxes with German captions and buttons (ShowError,
 * ShowInfo, AskYesNo), and the program's own borderless TFormDialogs (ErrorDialog, InfoDialog,
 * QuestionDialog), each made for one call, laid out by Prepare to fit its text and destroyed after
 * exec. Both kinds take the active window as parent. Help topics and documents are opened through
 * the shell and programs started, a failure code being shown as an info box. ShowCaughtError turns
 * the exception being handled into an error box, and RunShowingErrors wraps an action with it.
 */
#include "acquisition/forms/Dialogs.h"

#include "acquisition/core/ProcessControl.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/link/BridgeClient.h"
#include "platform/dbf/DbfTable.h"
#include "platform/IniFile.h"
#include "platform/Processes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <memory>
#include <unistd.h>

namespace {

// May be null when no window of the program is active; the box is then a top-level window.
QWidget* boxParent() {
    return QApplication::activeWindow();
}

int runStandard(QMessageBox::Icon icon, const QString& title, const QString& msg, bool question) {
    QMessageBox box(icon, title, msg, QMessageBox::NoButton, boxParent());
    if (question) {
        QPushButton* ja = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        box.setDefaultButton(ja);
        box.exec();
        // Returns 1 only when Ja was clicked; any other ending gives 0. A plain message box always
        // returns 1.
        return box.clickedButton() == ja ? 1 : 0;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return 1;
}

// The face of the own boxes: a vertical gradient in 64 steps from the button face to
// the highlight colour, a lowered inner bevel and a single border.
class GradientPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor from = palette().color(QPalette::Button);
        const QColor to = palette().color(QPalette::Highlight);
        const int steps = 64;
        const int h = height();
        for (int i = 0; i < steps; ++i) {
            // Integer bands tile the height with no gap: for h = 100, band 0 covers y 0 to 1 and
            // band 63 covers y 98 to 100.
            const int y0 = h * i / steps, y1 = h * (i + 1) / steps;
            // f runs from 0 to 1 inclusive, so the last band has exactly the highlight colour.
            const double f = double(i) / (steps - 1);
            const QColor c(int(from.red() + (to.red() - from.red()) * f),
                           int(from.green() + (to.green() - from.green()) * f),
                           int(from.blue() + (to.blue() - from.blue()) * f));
            p.fillRect(0, y0, width(), y1 - y0, c);
        }
        // Outer black border, then dark top and left and light bottom and right edges one pixel
        // inside.
        p.setPen(Qt::black);
        p.drawRect(0, 0, width() - 1, height() - 1);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(1, 1, width() - 2, 1);
        p.drawLine(1, 1, 1, height() - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(1, height() - 2, width() - 2, height() - 2);
        p.drawLine(width() - 2, 1, width() - 2, height() - 2);
    }
};

// The picture itself is drawn when its box first shows it: the style's icons are slow to
// make, and the form created at start is never shown.
QLabel* makePicture(QWidget* parent, const char* name, QStyle::StandardPixmap which) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(12, 21, 32, 32);
    // The icon kind is kept as a property so showPicture can make the pixmap later.
    l->setProperty("standardPixmap", int(which));
    l->hide();
    return l;
}

void showPicture(QLabel* l, bool visible) {
    // Made once, on the first call that shows the picture; later calls only toggle visibility.
    if (visible && l->pixmap().isNull())
        l->setPixmap(l->style()
                         ->standardIcon(QStyle::StandardPixmap(l->property("standardPixmap").toInt()))
                         .pixmap(32, 32));
    l->setVisible(visible);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->resize(75, 30);
    b->hide();
    return b;
}

int runOwnBox(TFormDialogs::Kind kind, const QString& msg) {
    auto form = std::make_unique<TFormDialogs>(boxParent());
    // The global points at the running form only while it is open; afterwards it is cleared only
    // if it still points at this form.
    FormDialogs = form.get();
    form->Prepare(kind, msg);
    // The done code of the pressed button: mrOk, mrYes or mrNo; Escape rejects the dialog with 0,
    // mrNone.
    const int r = form->exec();
    if (FormDialogs == form.get()) FormDialogs = nullptr;
    return r;
}

} // namespace

void ShowError(const QString& Msg) {
    runStandard(QMessageBox::Critical, QStringLiteral("Fehler"), Msg, false);
}
void ShowInfo(const QString& Msg) {
    runStandard(QMessageBox::Information, QStringLiteral("Informationen"), Msg, false);
}
bool AskYesNo(const QString& Msg) {
    return runStandard(QMessageBox::Question, QStringLiteral("Bestätigung"), Msg, true) == 1;
}

TFormDialogs::TFormDialogs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormDialogs"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    Panel = new GradientPanel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Label1 = new QLabel(Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("Arial Narrow"));
    f.setPixelSize(13);
    f.setBold(true);
    Label1->setFont(f);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(pal);
    Label1->move(54, 22);
    ImageError = makePicture(Panel, "ImageError", QStyle::SP_MessageBoxCritical);
    ImageInfo = makePicture(Panel, "ImageInfo", QStyle::SP_MessageBoxInformation);
    ImageFrage = makePicture(Panel, "ImageFrage", QStyle::SP_MessageBoxQuestion);
    BTOK = makeButton(Panel, "BTOK", QStringLiteral("&OK"));
    BtJa = makeButton(Panel, "BtJa", QStringLiteral("&Ja"));
    BtNein = makeButton(Panel, "BtNein", QStringLiteral("&Nein"));
    connect(BTOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtJa, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BtNein, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TFormDialogs::Prepare(Kind kind, const QString& Msg) {
    setWindowTitle(QStringLiteral("Fehler"));
    Label1->setText(Msg);
    // The label's width follows its text, as wide as the text is measured.
    const QFontMetrics fm(Label1->font());
    int textWidth = 0;
    const QStringList lines = Msg.split(u'\n');
    for (const QString& l : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(l));
    // One text line high per line of the message: three lines give three times the font height.
    Label1->resize(textWidth, fm.height() * int(lines.size()));
    const int labelBottom = Label1->y() + Label1->height();
    // At least 200 wide, with 20 pixels after the text: a 300-pixel text at x 54 gives 374.
    const int panelWidth = std::max(200, Label1->x() + Label1->width() + 20);
    int panelHeight;
    if (kind == Kind::Question) {
        BTOK->hide();
        BtJa->show();
        BtNein->show();
        // Half the width of the button pair and its gap: 75 + 75 + 20 gives 85, so in a 200-wide
        // panel Ja starts at x 15 and Nein at 110.
        const int half = (BtJa->width() + BtNein->width() + 20) / 2;
        BtJa->move(panelWidth / 2 - half, labelBottom + 20);
        BtNein->move(BtJa->x() + BtJa->width() + 20, BtJa->y());
        panelHeight = BtNein->y() + BtNein->height() + 20;
        BtJa->setDefault(true);
    } else {
        BtJa->hide();
        BtNein->hide();
        BTOK->show();
        // Centred: (200 - 75) / 2 puts OK at x 62 in the narrowest panel.
        BTOK->move((panelWidth - BTOK->width()) / 2, labelBottom + 20);
        panelHeight = BTOK->y() + BTOK->height() + 20;
        BTOK->setDefault(true);
    }
    showPicture(ImageError, kind == Kind::Error);
    showPicture(ImageInfo, kind == Kind::Info);
    showPicture(ImageFrage, kind == Kind::Question);
    Panel->setGeometry(0, 0, panelWidth, panelHeight);
    setFixedSize(panelWidth, panelHeight);
    // Centred on the screen.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(panelWidth / 2, panelHeight / 2));
}

void ErrorDialog(const QString& Msg) {
    runOwnBox(TFormDialogs::Kind::Error, Msg);
}
void InfoDialog(const QString& Msg) {
    runOwnBox(TFormDialogs::Kind::Info, Msg);
}
bool QuestionDialog(const QString& Msg) {
    return runOwnBox(TFormDialogs::Kind::Question, Msg) == TFormDialogs::mrYes;
}

void OpenHelpTopic(const QString& Topic) {
    // The Restore object below puts the cursor back when the function leaves, even by an exception
    // from OpenDocument.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The English help also when the English file was chosen by its file name.
    const bool english = LanguageName == QLatin1String("ENGLISH") || EnglishLoaded;
    const QString suffix = english ? QStringLiteral("_GB") : QString();
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // English help appends "_GB": topic "Start" opens Hilfe/Start_GB.pdf after ProgramDir.
    OpenDocument(ProgramDir + QStringLiteral("Hilfe/") + Topic + suffix + QStringLiteral(".pdf"));
}

bool OpenDocument(const QString& FileName) {
    const int r = ShellOpen(FileName);
    // Only results above 32 count as success; any other result is turned into a text by
    // ExecErrorText, shown as information, and false is returned.
    if (r > 32) return true;
    ShowInfo(ExecErrorText(r));
    return false;
}

bool RunProgram(const QString& CommandLine) {
    const int r = StartProgram(CommandLine, ProgramDir);
    // Same success rule and message as OpenDocument.
    if (r > 32) return true;
    ShowInfo(ExecErrorText(r));
    return false;
}

void ShowCaughtError() {
    try {
        // Rethrows the exception being handled so the catch clauses below can tell its type;
        // called with no exception being handled, this ends the program.
        throw;
    } catch (const DbfError& e) {
        // Each of the three layer errors carries its text in Message.
        ShowError(e.Message);
    } catch (const IniFileError& e) {
        ShowError(e.Message);
    } catch (const BridgeError& e) {
        ShowError(e.Message);
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unbekannter Fehler"));
    }
}

bool RunShowingErrors(const std::function<void()>& Action) {
    try {
        Action();
        return true;
    } catch (const std::exception&) {
        ShowCaughtError();
        return false;
    }
}

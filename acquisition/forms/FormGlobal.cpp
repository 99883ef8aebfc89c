#include "acquisition/forms/FormGlobal.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>


namespace {

constexpr int kSize = 32;

QPixmap blank() {
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    return p;
}

// The pictures are drawn rather than shipped: plain shapes in the colours the
// windows use, legible at the 32-pixel size of the tool buttons.
QPixmap draw(int index) {
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    switch (index) {
    case ToolImage::Exit: { // a door with an arrow leaving it
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(0xC8, 0x8C, 0x50));
        p.drawRect(6, 4, 14, 24);
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(14, 16, 28, 16);
        p.drawLine(28, 16, 23, 11);
        p.drawLine(28, 16, 23, 21);
        break;
    }
    case ToolImage::Display: { // a gauge
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(0xF0, 0xF0, 0xE0));
        p.drawEllipse(3, 3, 26, 26);
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(16, 16, 24, 9);
        p.setPen(QPen(ink, 1.5));
        for (int a = 0; a < 5; ++a) {
            p.save();
            p.translate(16, 16);
            p.rotate(-135 + a * 67.5);
            p.drawLine(0, -12, 0, -9);
            p.restore();
        }
        break;
    }
    case ToolImage::Help: { // a question mark on a blue disc
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x60, 0xC0));
        p.drawEllipse(3, 3, 26, 26);
        p.setPen(Qt::white);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ToolImage::Table: { // a grid with a header row
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(4, 5, 24, 22);
        p.fillRect(QRectF(4.75, 5.75, 22.5, 5), QColor(0x40, 0x80, 0xC0));
        for (int y = 11; y < 27; y += 5) p.drawLine(4, y, 28, y);
        p.drawLine(12, 5, 12, 27);
        p.drawLine(20, 5, 20, 27);
        break;
    }
    case ToolImage::Chart: { // axes with two curves
        p.setPen(QPen(ink, 2));
        p.drawLine(5, 4, 5, 27);
        p.drawLine(5, 27, 29, 27);
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
        QPainterPath a;
        a.moveTo(6, 20);
        a.cubicTo(12, 6, 18, 26, 28, 9);
        p.drawPath(a);
        p.setPen(QPen(QColor(0x20, 0x90, 0x20), 2));
        QPainterPath b;
        b.moveTo(6, 24);
        b.cubicTo(14, 22, 20, 14, 28, 17);
        p.drawPath(b);
        break;
    }
    case ToolImage::Print: { // a printer
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 10);
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRoundedRect(4, 12, 24, 11, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 19, 14, 10);
        break;
    }
    case ToolImage::Import: { // an arrow into a drawer
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(0xE0, 0xC0, 0x60));
        p.drawRect(4, 18, 24, 10);
        p.setPen(QPen(QColor(0x20, 0x80, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(16, 3, 16, 17);
        p.drawLine(16, 17, 11, 12);
        p.drawLine(16, 17, 21, 12);
        break;
    }
    case ToolImage::Save: { // a disk
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(0x30, 0x50, 0x90));
        p.drawRect(5, 5, 22, 22);
        p.setBrush(Qt::white);
        p.drawRect(9, 5, 14, 8);
        break;
    }
    case ToolImage::Settings: { // a cog
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(0xA0, 0xA0, 0xA0));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(16, 16);
            p.rotate(i * 45);
            p.drawRect(-2, -14, 4, 6);
            p.restore();
        }
        p.drawEllipse(6, 6, 20, 20);
        p.setBrush(Qt::white);
        p.drawEllipse(12, 12, 8, 8);
        break;
    }
    default: { // an unused slot: a neutral square, so no button is ever blank by accident
        p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawRoundedRect(6, 6, 20, 20, 3, 3);
        break;
    }
    }
    return pm;
}

} // namespace

TImageList::TImageList(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Toolimages"));
    for (int i = 0; i < 60; ++i) FIcons.append(QIcon(draw(i)));
}

QIcon TImageList::Icon(int index) const {
    return (index >= 0 && index < FIcons.size()) ? FIcons.at(index) : QIcon();
}

TFormGlobal::TFormGlobal(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("FormGlobal"));
    FormGlobal = this;
    Toolimages = new TImageList(this);
}

TFormGlobal::~TFormGlobal() {
    if (FormGlobal == this) FormGlobal = nullptr;
}

QIcon ToolIcon(int index) { return FormGlobal ? FormGlobal->Toolimages->Icon(index) : QIcon(); }

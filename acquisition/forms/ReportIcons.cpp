#include "acquisition/forms/ReportIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int Size = 24;

void sheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void printer(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 2.5, 9, 7));
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 15.5, 11, 6));
}

void arrow(QPainter& p, bool left) {
    QPainterPath path;
    if (left) {
        path.moveTo(5, 12);
        path.lineTo(14, 4);
        path.lineTo(14, 20);
    } else {
        path.moveTo(19, 12);
        path.lineTo(10, 4);
        path.lineTo(10, 20);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 170));
    p.drawPath(path);
}

void magnifier(QPainter& p, const QString& label) {
    p.setPen(QPen(QColor(60, 60, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21.5, 21.5));
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 16, 16));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(label.size() > 2 ? 7 : 8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(1.5, 1.5, 16, 16), Qt::AlignCenter, label);
}

void envelope(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 245, 200));
    p.drawRect(QRectF(2.5, 5.5, 19, 13));
    p.drawLine(QPointF(2.5, 5.5), QPointF(12, 13));
    p.drawLine(QPointF(21.5, 5.5), QPointF(12, 13));
}

// A disk with an arrow into it (save) or out of it (load).
void disk(QPainter& p, bool in) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(60, 90, 150));
    p.drawRect(QRectF(3.5, 7.5, 14, 14));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 7.5, 8, 5));
    p.setPen(QPen(QColor(0, 120, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19.5, 1.5), QPointF(19.5, 9.5));
    if (in) {
        p.drawLine(QPointF(16.5, 6.5), QPointF(19.5, 9.5));
        p.drawLine(QPointF(22.5, 6.5), QPointF(19.5, 9.5));
    } else {
        p.drawLine(QPointF(16.5, 4.5), QPointF(19.5, 1.5));
        p.drawLine(QPointF(22.5, 4.5), QPointF(19.5, 1.5));
    }
}

void draw(QPainter& p, TReportGlyph g) {
    switch (g) {
    case TReportGlyph::Close:
        p.setPen(QPen(QColor(170, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
        break;
    case TReportGlyph::Back:
        arrow(p, true);
        break;
    case TReportGlyph::Forward:
        arrow(p, false);
        break;
    case TReportGlyph::Zoom60:
        magnifier(p, QStringLiteral("60"));
        break;
    case TReportGlyph::Zoom80:
        magnifier(p, QStringLiteral("80"));
        break;
    case TReportGlyph::Zoom100:
        magnifier(p, QStringLiteral("100"));
        break;
    case TReportGlyph::Zoom120:
        magnifier(p, QStringLiteral("120"));
        break;
    case TReportGlyph::Portrait:
        sheet(p, QRectF(5.5, 1.5, 13, 21));
        break;
    case TReportGlyph::Landscape:
        sheet(p, QRectF(1.5, 5.5, 21, 13));
        break;
    case TReportGlyph::PrintPage:
        printer(p);
        break;
    case TReportGlyph::PrintAll:
        sheet(p, QRectF(11.5, 0.5, 10, 8));
        printer(p);
        break;
    case TReportGlyph::Setup:
        printer(p);
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(QPointF(17, 4), QPointF(22, 4));
        p.drawLine(QPointF(19.5, 1.5), QPointF(19.5, 6.5));
        break;
    case TReportGlyph::Save:
        disk(p, true);
        break;
    case TReportGlyph::Load:
        disk(p, false);
        break;
    case TReportGlyph::Mail:
        envelope(p);
        break;
    }
}

} // namespace

QIcon ReportIcon(TReportGlyph Glyph) {
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, Glyph);
    p.end();
    return QIcon(pm);
}

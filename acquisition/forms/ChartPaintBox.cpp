#include "acquisition/forms/ChartPaintBox.h"

#include <QPainter>

TChartPaintBox::TChartPaintBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox"));
    // The image covers the whole surface: nothing to clear underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TChartPaintBox::SetImage(QImage Image) {
    FImage = std::move(Image);
    update();
}

void TChartPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (FImage.size() == size()) {
        p.drawImage(0, 0, FImage);
        return;
    }
    // Until the next redraw a resized surface shows the window's background.
    p.fillRect(rect(), palette().window());
    if (OnPaint) OnPaint();
}

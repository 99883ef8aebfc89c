#pragma once
// The drawing surface of the chart window. It keeps the image of the last redraw and
// shows it on every repaint; it draws nothing itself. A repaint that finds no image of
// its own size (never drawn, or resized since) asks the window for a redraw.
#include <functional>
#include <QImage>
#include <QWidget>

class TChartPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TChartPaintBox(QWidget* parent);

    // The image of a redraw, shown from now on while it has the surface's size.
    void SetImage(QImage Image);
    const QImage& Image() const { return FImage; }

    // Called by a repaint that has no image of the surface's size to show.
    std::function<void()> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FImage;
};

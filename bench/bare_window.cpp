// The yardstick of the start-up benchmark: a bare Qt main window, built like kovin,
// shown maximised as kovin shows its main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.showMaximized();
    return app.exec();
}

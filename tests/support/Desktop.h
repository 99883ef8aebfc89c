#pragma once
// A real desktop for the tests whose result depends on a window manager (placement,
// activation, focus, the first click, tiling) or on fit (a small screen, scale factor 2).
//
// A test binary started with KOVIN_TEST_DESKTOP=WIDTHxHEIGHT (or WIDTHxHEIGHT@FACTOR for
// Qt's scale factor) runs on its own X server
// (Xvfb) of that size with openbox managing the windows; the shared main starts both
// before the QApplication exists and ends them at exit. Pointer and key events go
// through the X server (xdotool, XTest), exactly as a user's do.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace testutil::desktop {

// Called by the shared main: starts X and the window manager when the environment asks
// for a desktop. False (with the reason on stderr) when they do not come up.
bool StartFromEnvironment();
void Stop();

// True when this binary runs on the desktop (not on the offscreen platform).
bool Active();
// Qt's scale factor of this run (QT_SCALE_FACTOR), 1 without one.
double ScaleFactor();
// "1366x768" or "1920x1080@2": which desktop this run has, for messages and file names.
QString Name();

// The point of `w` in the X server's pixels (Qt's global coordinates times the scale).
QPoint NativePoint(const QWidget* w, QPoint local);
// Moves the pointer onto `local` of `w` (its centre by default), waits until it is there,
// and clicks `button` (1 left, 3 right). Returns false when xdotool failed.
bool Click(const QWidget* w, QPoint local = QPoint(-1, -1), int button = 1);
bool ClickNative(QPoint native, int button = 1);
// Presses keys as xdotool names them ("Return", "Down", "alt+f", "ctrl+a") on the
// window that has the keyboard focus.
bool Key(const QString& keys);
// Types text into the window that has the focus.
bool Type(const QString& text);

// Waits until `w` is shown, mapped by the window manager and active.
bool WaitForActive(QWidget* w, int timeoutMs = 10000);
// Waits until the window manager has framed `w` (it has published the frame's extents).
bool WaitForFrame(QWidget* w, int timeoutMs = 10000);
// The window with the window manager's frame, as the window manager drew it.
QRect FrameGeometry(const QWidget* w);

// Saves the whole screen as a PNG into KOVIN_SCREENSHOT_DIR (default: the folder
// "screenshots" beside the test binary) as `name` plus the desktop's name; returns the path.
QString Screenshot(const QString& name);

// What does not fit in `top`: its frame beyond the screen, a visible child beyond the
// visible part of the window, a caption wider than the control that shows it. Empty when
// everything fits; each entry names the widget and the measures.
QStringList FitProblems(const QWidget* top);

} // namespace testutil::desktop

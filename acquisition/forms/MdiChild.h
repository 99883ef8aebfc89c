#pragma once
// The MDI sub-window a form sits in, followed whenever the form is re-parented, with a
// call each time that sub-window becomes the active one. The table, chart and live value
// windows are maximised on every activation through it.
#include <QObject>

#include <functional>

class QMdiSubWindow;
class QWidget;

class TMdiChild : public QObject {
public:
    TMdiChild(QWidget* form, std::function<void()> activated);
    // Null while the form is a top-level window.
    QMdiSubWindow* SubWindow() const { return FSub; }
    // What the user sees as the window: the sub-window, or the form while it has none.
    QWidget* Frame() const;
    // The sub-window is the active one of its area.
    bool IsActive() const;
    // Maximised once the events pending now are done, if it is still the current child
    // then: the first activation comes while the sub-window is being shown, before the
    // placement store has put back its state.
    void MaximizeSoon() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hook();
    QWidget* FForm;
    std::function<void()> FActivated;
    QMdiSubWindow* FSub = nullptr;
};

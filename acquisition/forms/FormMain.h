#pragma once
// The MDI frame of the acquisition program: tool bar, menu, the data lamp, and the
// client area in which the table window lives.
#include "acquisition/forms/FormVariables.h"
#include <QMainWindow>

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;
class TFormStorage;
class TStrHolder;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    QMdiArea* MdiArea;
    QFrame* ElPanelMainTop;
    QToolButton* BtExit;
    QToolButton* BtAnzeige;
    QToolButton* BtOpen;
    QToolButton* BtDiagramm;
    QLabel* PanelAktiv;
    QToolButton* btnTCP;
    QLabel* ImageLogo;

    QMenu* MnDatei;
    QMenu* MnFenster;
    QMenu* MnSonder;
    QMenu* Sprache1; // filled with the language files on the first translation
    QMenu* MnHilfeMenu;
    QAction* FileNewItem;
    QAction* FileOpenItem;
    QAction* FileCloseItem;
    QAction* MnDiagramm;
    QAction* MnDruck;
    QAction* DruckerSetup1;
    QAction* FileExitItem;
    QAction* WindowCascadeItem;
    QAction* WindowTileItem;
    QAction* WindowArrangeItem;
    QAction* WindowMinimizeItem;
    QAction* MnProfile;
    QAction* SerielleSchnittstelle1;
    QAction* MnKonfig;
    QAction* HelpAboutItem;
    QAction* MnHilfe;
    QAction* Nutzungsbedingungen1;

    QFileDialog* Opendialog = nullptr; // made at its first use: building one costs the start
    QTimer* Timer1;
    TFormStorage* FormStorage1;
    TStrHolder* T;

    // The shared pictures exist only after this window: linked when they are created.
    void LinkToolImages();

    // Event handlers.
    void FormShow();
    void FormActivate();
    void BtOpenClick();
    void BtDiagrammClick();
    void Timer1Timer();
    void UpdateMenuItems();
    void DruckerSetup1Click();
    void WindowCascadeItemClick();
    void WindowMinimizeItemClick();
    void btnTCPClick();
    // The close query: true when the program may end.
    bool FormCloseQuery();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QToolButton* toolButton(const char* name, const QString& caption, const QString& hint, int picture);
    void buildMenu();
    void fillWindowList();
    bool FModalSeen = false;
    bool FClosing = false;
};

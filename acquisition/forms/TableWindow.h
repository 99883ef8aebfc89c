#pragma once
// The table window: one measurement table as a grid, and the interval recording of
// the current measurement set into it. An MDI child of the main window, which creates
// it, puts it into TableWindow and calls OpenTable; it frees itself when closed
// (WA_DeleteOnClose on the window itself, so it also works top-level).
#include "acquisition/core/TableRecorder.h"
#include "acquisition/forms/FormVariables.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QMdiSubWindow;
class TMdiChild;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;
class TDbfTable;
class TFormStorage;
class TStrHolder;
class TTableGridModel;

// A coloured rectangle behind a control.
class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent) : QWidget(parent) {}
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor;
};

class TFormdaten : public QWidget {
    Q_OBJECT
public:
    explicit TFormdaten(QWidget* parent = nullptr);
    ~TFormdaten() override;

    // Binds the window to a table file (the path as chosen, spelling kept) and opens it.
    void OpenTable(const QString& FileName);

    // Event handlers.
    void BtStartClick();
    void Timer1Timer();
    void BtDruckClick();
    void BtDiagrammClick();
    void BtHilfe1Click();
    void BtcloseClick();
    void PanelInfoClick();
    void PanelInfoMouseDown(int X, int Y);
    void PanelInfoMouseMove(int X, int Y);
    void PanelInfoMouseUp();
    void FormActivate();
    void FormResize();
    void FormShow();
    void FormStorage1RestorePlacement();
    void RxSpeedButton1Click();

    // Fills the empty table with the rows of a MiraNT data file the user chooses.
    void ImportMiraNTTable();

    QString FPath;      // folder of the table, with its trailing "/"
    QString FTableName; // file name without folder
    QString FFileName;  // the path as handed to OpenTable
    bool FRecording = false;
    bool FDragging = false;
    int FDragX = 0;
    int FDragY = 0;
    int FTableLevel = 1;

    // The table and its recording (the interval, the sums, the numbering, the limit).
    TDbfTable* Table;
    TTableRecorder Recorder;

    // Components, by their names.
    QFrame* Panel1;
    QToolButton* Btclose;
    QToolButton* BtHilfe;
    QLabel* Label1;
    QComboBox* EditIntervall;
    TShape* Shape1;
    QPushButton* BtStart;
    QCheckBox* cbNurBetrieb;
    QLabel* Label2;
    QComboBox* EditMax;
    QFrame* PanelNav;
    QToolButton* RxSpeedButton1;
    QToolButton* BtDruck;
    QToolButton* BtDiagramm;
    QToolButton* dbsBtnFirst;
    QToolButton* dbSBtnPrior;
    QToolButton* dbSBtnNext;
    QToolButton* dbSBtnLast;
    QTableView* DBGrid;
    TTableGridModel* GridModel;
    QStatusBar* StatusBar;
    QLabel* StatusPanels[3];
    QLabel* PanelInfo;
    QTimer* Timer1;
    TFormStorage* FormStorage1;
    QFileDialog* OpenDialogMira = nullptr; // made at the first import
    TStrHolder* T;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar();
    void buildNavBar();
    QToolButton* addNavButton(const char* name, const QIcon& icon, const QString& hint);
    void stopRecording();
    void updateNavButtons();
    void followCursor();

    TMdiChild* FMdi;
    bool FShown = false;
    bool FWriteErrorShown = false; // a failing write is reported once, until one succeeds
    bool FFollowingCursor = false;
    QString FMiraFileName; // the import dialog's last file
};

// The one table window: TableWindowOpen from its creation to its destruction;
// TableWindow is set by its creator and never cleared (test TableWindowOpen first).
// Hands the window's table to the report window as its printout and previews it; warns
// when the table mixes units. Errors of the table engine (DbfError) reach the caller.
void PrintTable(TFormdaten& Form);

#pragma once
// The chart window: the records of the open measurement table as curves over time,
// one per row of the chosen diagram profile, one page of time at a time. An MDI child
// of the main window; redraws through a countdown on its 100 ms timer, and prints the
// page shown through the report window. Reads its own read-only instances of the
// measurement table and of "Profile.ADT".
#include "acquisition/forms/FormVariables.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMdiSubWindow;
class TMdiChild;
class QSpinBox;
class QTimer;
class QToolButton;
class TChartPaintBox;
class TDbfTable;
class TFormStorage;

class TFormDiagramm : public QWidget {
    Q_OBJECT
public:
    explicit TFormDiagramm(QWidget* parent = nullptr);
    ~TFormDiagramm() override;

    // Binds the window to a measurement table and opens it read-only.
    void OpenTable(const QString& Path);
    // Restricts the profile table to the rows of the profile Name.
    void SelectProfile(const QString& Name);
    // The whole drawing of the page shown. A failing redraw is reported once, until
    // a redraw succeeds; it is never entered again while its box is open.
    void DrawChart();

    // Event handlers.
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormStorage1RestorePlacement();
    void PaintBoxPaint();
    void Timer1Timer();
    void EditProfilChange(int Index);
    void EditZeitChange(int Index);
    void EditSeiteChange();
    void BtbeginClick();
    void BtLeftClick();
    void BtRightClick();
    void BtRefreshClick();
    void BtPrintClick();
    void BtHilfeClick();
    void BtCloseClick();

    QString FFileName;  // full path of the measurement table
    QString FPath;      // its folder, with its trailing "/"
    QString FTableName; // its file name
    int FAxesWidth = 0;
    int FRedrawCountdown = 0;
    int FRefreshCountdown = 0;
    bool FMixedUnits = false;
    // The indexes last chosen in the two combo boxes, kept by the placement store.
    int EditZeitTag = 0;
    int EditProfilTag = 0;

    TDbfTable* Table;        // the measurement table, read-only
    TDbfTable* TAbleProfile; // "Profile.ADT", read-only

    // Components, by their names.
    QFrame* Panel1;
    QToolButton* Btclose;
    QToolButton* BtHilfe;
    QToolButton* BtRefresh;
    QLabel* Label1;
    QComboBox* EditProfil;
    QToolButton* BtPrint;
    QCheckBox* cbAutorefresh;
    TChartPaintBox* PaintBox;
    QFrame* SpeedBar2;
    QToolButton* Btbegin;
    QToolButton* BtLeft;
    QToolButton* BtRight;
    QLabel* Label2;
    QSpinBox* EditSeite;
    QLabel* Label3;
    QComboBox* EditZeit;
    QTimer* Timer1;
    TFormStorage* FormStorage1;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTopBar();
    void buildBottomBar();
    void openProfiles();
    void setBackButtons(bool Enabled);

    TMdiChild* FMdi;
    bool FShown = false;
    bool FDrawing = false;        // inside DrawChart, its error box included
    bool FDrawErrorShown = false; // the last redraw failed and said so
};

// The one chart window: DiagramWindowOpen from its creation to its destruction;
// DiagramWindow is set by its creator.
// Brings the chart window to the front; without one, opens it for the table window's
// table (nothing happens without a table window).
void ShowDiagramWindow();

// Hands the page shown to the report window as its printout and previews it. Errors
// of the table engine (DbfError) reach the caller.
void PrintChart(TFormDiagramm& Window);

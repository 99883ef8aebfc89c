#pragma once
// The live value window: the current measurement set in large figures, refreshed
// every second, with a bar for the data age. An MDI child of the main window; at most
// one exists (LiveFormOpen), and it frees itself when closed.
#include "acquisition/forms/FormVariables.h"

#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QMdiSubWindow;
class TMdiChild;
class QProgressBar;
class QTimer;
class QToolButton;
class TFormStorage;

class TFormAktuell : public QWidget {
    Q_OBJECT
public:
    explicit TFormAktuell(QWidget* parent = nullptr);
    ~TFormAktuell() override;

    // Writes every value label from MeasuredValues.
    void Dispdata();

    // Event handlers.
    void Timer1Timer();
    void FormShow();
    void FormActivate();
    void BtCloseClick();

    QLabel* LabelTLText;
    QLabel* LabelTgText;
    QLabel* LabelPText;
    QLabel* LabelEtaText;
    QLabel* LabelLambdaText;
    QLabel* LabelO2Text;
    QLabel* LabelCo2Text;
    QLabel* LabelCoText;
    QLabel* LabelNoxText;
    QLabel* labelTL;
    QLabel* LabelTg;
    QLabel* LabelP;
    QLabel* Labeleta;
    QLabel* Labellambda;
    QLabel* LabelO2;
    QLabel* LabelCo2;
    QLabel* LabelCo;
    QLabel* LabelNox;
    QFrame* Panel1;
    QToolButton* BtClose;
    QProgressBar* Progressbar;
    QTimer* Timer1;
    TFormStorage* FormStorage1;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize fullSize() const;
    void fitToSpace();
    TMdiChild* FMdi;
    QGridLayout* FGrid;
    double FScale = 1.0;
    bool FShown = false;
};

// Creates the window unless it exists; shows it, brings it to the front, maximises it.
void ShowLiveValues();

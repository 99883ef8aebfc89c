/*
 * The MDI window of one measurement table: a top bar with the recording controls, a left column of
 * import, print, chart and record navigation buttons, the record grid and a status bar, plus a
 * yellow info panel that floats over the grid and can be dragged. OpenTable opens the DBF file and
 * enables recording, printing and the import; START hands the interval and maximum to the recorder
 * and runs a one-second timer that feeds MeasuredValues to it and writes a record whenever an
 * interval is complete, and stopRecording takes back each change the start made. The grid's
 * current row and the table's cursor follow each other, with FFollowingCursor keeping the two from
 * feeding back.
 */
#include "acquisition/forms/TableWindow.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/forms/MdiChild.h"

#include "acquisition/core/MiraImport.h"
#include "acquisition/core/TablePrint.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/Report.h"
#include "acquisition/forms/TableGridModel.h"
#include "acquisition/forms/ToolBarParts.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"
#include "platform/gui/PlacementStore.h"
#include "platform/StrHolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Seconds of the entries of EditIntervall.
constexpr int IntervalSeconds[] = {1, 2, 5, 10, 30, 60, 300, 600, 1800, 3600};

// Green marks the idle state; while recording the shape blinks between red and the button colour.
const QColor ShapeGreen(0x00, 0x80, 0x00);
const QColor ShapeRed(0xFF, 0x00, 0x00);

// Every window font is Arial at the given points, bold or italic on request.
QFont arial(int points, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

// Repaints at once, so each timer tick shows the new colour.
void TShape::SetColor(const QColor& Color) {
    FColor = Color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(FColor);
    // The rectangle is one pixel smaller so the right and bottom edge of the black outline fall
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Recorder works on the table made in the same initialiser list, so Table exists before it.
TFormdaten::TFormdaten(QWidget* parent) : QWidget(parent), Table(new TDbfTable(this)), Recorder(*Table) {
    FMdi = new TMdiChild(this, [this] { FormActivate(); });
    setObjectName(QStringLiteral("Formdaten"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set here and cleared in the destructor; the flag tells whether a table window is open.
    TableWindowOpen = true;
    resize(865, 480);
    setFont(arial(8));

    // Index use below: 0 title prefix, 1 and 4 the STOP and START tips, 2 and 3 the recording
    // title and panel text, 5 the limit message, 11 the open error, 12 the import refusal.
    T = new TStrHolder(this, QStringLiteral("T"),
                       {QStringLiteral("Tabelle "), QStringLiteral("Datenspeicherung anhalten"),
                        QStringLiteral("    Speichern aktiv  ["), QStringLiteral("Speichern aktiv"),
                        QStringLiteral("Datenspeicherung starten"),
                        QStringLiteral("Maximale Datensatzzahl erreicht !"), QStringLiteral("Nr."),
                        QStringLiteral("Zeit"), QStringLiteral("Dauer"), QStringLiteral("TLuft"),
                        QStringLiteral("TGas"), QStringLiteral("Fehler beim Öffnen der Datei:"),
                        QStringLiteral("Es kann nur in eine leere Tabelle importiert werden")});

    // Both bars must exist before the layout below adds Panel1 and PanelNav.
    buildTopBar();
    buildNavBar();

    GridModel = new TTableGridModel(*Table, this);
    connect(GridModel, &TTableGridModel::EditRefused, this,
            [](const QString& Message) { ShowError(Message); });
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(GridModel);
    DBGrid->horizontalHeader()->setFont(arial(8, false, true));
    DBGrid->verticalHeader()->hide();
    // One line per record, as a data grid shows it; a cell too narrow is cut, not wrapped.
    DBGrid->setWordWrap(false);
    // Row height is the font height plus 6 pixels, one text line per record.
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 6);
    // The widths are those of a grid font whose time stamp fits 105 pixels; where this
    // font needs more for the whole "dd.mm.yyyy hh:mm:ss", every column grows alike.
    const QList<TGridColumn> columns = TTableGridModel::Columns();
    const int stamp = DBGrid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) +
                      2 * DBGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGrid) + 8;
    // With a stamp width of 126 pixels the scale is 1.2, so a 54 pixel column gets ceil(64.8) =
    // 65; below 105 pixels the scale stays 1. Width 0 columns are skipped and keep the default.
    const double scale = std::max(1.0, stamp / 105.0);
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).Width > 0) DBGrid->setColumnWidth(i, int(std::ceil(columns.at(i).Width * scale)));
    // A column is at least as wide as its title, a translated one too ("DURATION").
    auto fitTitles = [this] {
        QHeaderView* header = DBGrid->horizontalHeader();
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
    };
    fitTitles();
    // Runs again for every title a language file sets, so translated titles never end up cut.
    connect(GridModel, &QAbstractItemModel::headerDataChanged, this, fitTitles);
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only a user's row change in Browse state moves the table; a change made by
                // followCursor, or one to the record already current, is ignored, and a record
                // under edit is not left.
                if (FFollowingCursor || !current.isValid() || !Table->Active() ||
                    Table->State() != TDbfState::Browse || current.row() + 1 == Table->RecNo())
                    return;
                try {
                    // The move raises CursorChanged, whose followCursor call then returns since
                    // the row already matches.
                    Table->SetRecNo(current.row() + 1);
                } catch (const DbfError&) {
                    ShowCaughtError();
                }
            });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Five-fold fixed 50 pixel sunken panels; panel 1 shows the seconds of the running interval.
    for (QLabel*& panel : StatusPanels) {
        panel = new QLabel(StatusBar);
        panel->setFixedWidth(50);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        StatusBar->addWidget(panel);
    }

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(PanelNav);
    middle->addWidget(DBGrid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar);

    // Kept out of the layout, so it floats over the grid at a fixed place; the event filter makes
    // it draggable and clickable.
    PanelInfo = new QLabel(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setProperty("vclClass", QStringLiteral("TPanel")); // a panel: language files leave it alone
    PanelInfo->setGeometry(302, 120, 261, 59);
    PanelInfo->setFont(arial(10, true));
    PanelInfo->setAlignment(Qt::AlignCenter);
    PanelInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelInfo->setLineWidth(2);
    QPalette pal = PanelInfo->palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    PanelInfo->setPalette(pal);
    PanelInfo->setAutoFillBackground(true);
    PanelInfo->installEventFilter(this);
    PanelInfo->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick per second; the recorder counts the samples towards the interval.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormdaten::Timer1Timer);

    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetRegistry(PlacementIniName, QStringLiteral("Daten"));
    connect(FormStorage1, &TFormStorage::RestorePlacement, this, &TFormdaten::FormStorage1RestorePlacement);

    // The import dialog's last file name is kept by the placement store.
    FormStorage1->WriteValue(QStringLiteral("OpenDialogMira.FileName"), QString());

    // Each cursor move updates the navigation buttons and brings the grid's current row to the
    // record.
    connect(Table, &TDbfTable::CursorChanged, this, [this] {
        updateNavButtons();
        followCursor();
    });
    connect(Table, &TDbfTable::DataChanged, this, &TFormdaten::updateNavButtons);
    updateNavButtons();
    // Start, print and import stay off until OpenTable has opened the table.
    BtStart->setEnabled(false);
    BtDruck->setEnabled(false);
    RxSpeedButton1->setEnabled(false);
}

TFormdaten::~TFormdaten() {
    // The table closes with the window; the grid may already be gone by then.
    Table->disconnect();
    TableWindowOpen = false;
    // The chart of the table goes with it.
    if (DiagramWindowOpen && DiagramWindow) DiagramWindow->BtCloseClick();
}

void TFormdaten::buildTopBar() {
    Panel1 = WhitePanel(this, "Panel1");
    Panel1->setFixedHeight(35);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(6);

    Btclose = ImageButton(Panel1, "Btclose", ToolIcon(ToolImage::Exit), QStringLiteral("Fenster schließen"));
    connect(Btclose, &QToolButton::clicked, this, &TFormdaten::BtcloseClick);
    BtHilfe = ImageButton(Panel1, "BtHilfe", ToolIcon(ToolImage::Help), QStringLiteral("Beschreibung"));
    connect(BtHilfe, &QToolButton::clicked, this, &TFormdaten::BtHilfe1Click);

    Label1 = new QLabel(QStringLiteral("Intervall"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditIntervall = new QComboBox(Panel1);
    EditIntervall->setObjectName(QStringLiteral("EditIntervall"));
    EditIntervall->addItems({QStringLiteral("1 s"), QStringLiteral("2 s"), QStringLiteral("5 s"),
                             QStringLiteral("10 s"), QStringLiteral("30 s"), QStringLiteral("1 min"),
                             QStringLiteral("5 min"), QStringLiteral("10 min"), QStringLiteral("30 min"),
                             QStringLiteral("60 min")});
    EditIntervall->setCurrentIndex(-1); // the placement store selects "1 s" at the first show
    EditIntervall->setToolTip(QStringLiteral("Intervall für die \r\nDatenspeicherung einstellen"));

    Shape1 = new TShape(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->SetColor(ShapeGreen);
    auto* shapeLayout = new QHBoxLayout(Shape1);
    shapeLayout->setContentsMargins(3, 3, 3, 3);
    // The button sits inside the shape with 3 pixel margins, so the shape's colour shows as a
    // frame around it.
    BtStart = new QPushButton(QStringLiteral("START"), Shape1);
    BtStart->setObjectName(QStringLiteral("BtStart"));
    BtStart->setFont(arial(8, true));
    BtStart->setFixedSize(70, 23);
    BtStart->setToolTip(T->Strings.at(4));
    shapeLayout->addWidget(BtStart);
    connect(BtStart, &QPushButton::clicked, this, &TFormdaten::BtStartClick);

    cbNurBetrieb = new QCheckBox(QStringLiteral("Nur Betrieb"), Panel1);
    cbNurBetrieb->setObjectName(QStringLiteral("cbNurBetrieb"));
    cbNurBetrieb->setToolTip(QStringLiteral("Daten nur speichern,\r\nwenn Feuerung arbeitet."));

    Label2 = new QLabel(QStringLiteral("Maximal Datensätze"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    EditMax = new QComboBox(Panel1);
    EditMax->setObjectName(QStringLiteral("EditMax"));
    EditMax->addItems({QStringLiteral("-"), QStringLiteral("10"), QStringLiteral("100"),
                       QStringLiteral("1000"), QStringLiteral("10000")});
    EditMax->setCurrentIndex(0);
    EditMax->setToolTip(QStringLiteral("Maximalzahl der Datensätze"));

    // The order of this list is the order on the bar, left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{Btclose, BtHilfe, Label1, EditIntervall, Shape1,
                                                      cbNurBetrieb, Label2, EditMax})
        bar->addWidget(w);
    bar->addStretch(1);
}

QToolButton* TFormdaten::addNavButton(const char* name, const QIcon& icon, const QString& hint) {
    // Needs PanelNav and its layout, so it is called only from buildNavBar after both exist.
    QToolButton* b = ImageButton(PanelNav, name, icon, hint);
    PanelNav->layout()->addWidget(b);
    return b;
}

void TFormdaten::buildNavBar() {
    PanelNav = WhitePanel(this, "PanelNav");
    PanelNav->setFixedWidth(34);
    auto* column = new QVBoxLayout(PanelNav);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    RxSpeedButton1 = addNavButton("RxSpeedButton1", ToolIcon(ToolImage::Import),
                                  QStringLiteral("Import aus MiraNT-Dateien"));
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFormdaten::RxSpeedButton1Click);
    BtDruck = addNavButton("BtDruck", ToolIcon(ToolImage::Print), QStringLiteral("Tabelle drucken"));
    connect(BtDruck, &QToolButton::clicked, this, &TFormdaten::BtDruckClick);
    BtDiagramm = addNavButton("BtDiagramm", ToolIcon(ToolImage::Chart), QStringLiteral("Diagramm zeigen"));
    connect(BtDiagramm, &QToolButton::clicked, this, &TFormdaten::BtDiagrammClick);
    QStyle* st = style();
    dbsBtnFirst = addNavButton("dbsBtnFirst", st->standardIcon(QStyle::SP_MediaSkipBackward),
                               QStringLiteral("Erster Datensatz"));
    dbSBtnPrior = addNavButton("dbSBtnPrior", st->standardIcon(QStyle::SP_ArrowLeft),
                               QStringLiteral("Vorheriger Datensatz"));
    dbSBtnNext = addNavButton("dbSBtnNext", st->standardIcon(QStyle::SP_ArrowRight),
                              QStringLiteral("Nächster Datensatz"));
    dbSBtnLast = addNavButton("dbSBtnLast", st->standardIcon(QStyle::SP_MediaSkipForward),
                              QStringLiteral("Letzter Datensatz"));
    // Each button calls its table move through a member function pointer; an engine error is
    // shown, not passed on.
    const std::pair<QToolButton*, void (TDbfTable::*)()> moves[] = {{dbsBtnFirst, &TDbfTable::First},
                                                                    {dbSBtnPrior, &TDbfTable::Prior},
                                                                    {dbSBtnNext, &TDbfTable::Next},
                                                                    {dbSBtnLast, &TDbfTable::Last}};
    for (const auto& [button, move] : moves)
        connect(button, &QToolButton::clicked, this, [this, move = move] {
            try {
                (Table->*move)();
            } catch (const DbfError&) {
                ShowCaughtError();
            }
        });
    column->addStretch(1);
}

void TFormdaten::OpenTable(const QString& FileName) {
    // "/data/T1.DBF" gives FPath "/data/" and FTableName "T1.DBF"; with no slash, slash is -1, the
    // path is empty and the name is the whole string.
    const int slash = int(FileName.lastIndexOf(u'/'));
    FPath = FileName.left(slash + 1);
    FFileName = FileName;
    FTableName = FileName.mid(slash + 1);
    try {
        Table->Open(FPath + FTableName);
        // Set only after a successful open; a failed one keeps the previous level in the title.
        FTableLevel = TableLevelOf(*Table);
    } catch (const std::exception&) { // a damaged table, and one too large for the memory
        ShowError(T->Strings.at(11));
    }
    // For example "Tabelle T1.DBF [2]", with the prefix from T.
    setWindowTitle(T->Strings.at(0) + FTableName + QStringLiteral(" [") + QString::number(FTableLevel) +
                   u']');
    // Recording, printing and the import need a table that opened.
    BtStart->setEnabled(Table->Active());
    BtDruck->setEnabled(Table->Active());
    // The import also waits for a recording to stop.
    RxSpeedButton1->setEnabled(Table->Active() && !FRecording);
}

// One button for both: a click while recording stops, otherwise it starts.
void TFormdaten::BtStartClick() {
    if (FRecording) {
        stopRecording();
        return;
    }
    if (!Table->Active()) return;
    FRecording = true;
    Shape1->SetColor(ShapeRed);
    BtStart->setText(QStringLiteral("STOP"));
    BtStart->setToolTip(T->Strings.at(1));
    // With no interval entry selected (index -1) the recorder's own interval stays; entry 6
    // selects 300 seconds.
    int interval = Recorder.IntervalSec();
    const int entry = EditIntervall->currentIndex();
    if (entry >= 0 && entry < int(std::size(IntervalSeconds))) interval = IntervalSeconds[entry];
    setWindowTitle(FTableName + T->Strings.at(2) + EditIntervall->currentText() + u']');
    EditIntervall->setEnabled(false);
    EditMax->setEnabled(false);
    PanelInfo->setText(T->Strings.at(3));
    PanelInfo->show();
    PanelInfo->raise();
    // While recording the grid cannot be edited, the import is off and updateNavButtons disables
    // all four moves.
    GridModel->SetReadOnly(true);
    RxSpeedButton1->setEnabled(false);
    updateNavButtons();
    FWriteErrorShown = false;
    try {
        // The maximum comes from the combo's text as it reads, "-" included.
        Recorder.Start(interval, StrToIntLoose(EditMax->currentText()));
    } catch (const DbfError& e) {
        // A failed start takes back every change made above and shows the engine's message; the
        // timer never starts.
        stopRecording();
        ShowError(e.Message);
        return;
    }
    Timer1->start();
}

// Called both by the button and by a start that failed, so it resets every flag and control the
// start touched.
void TFormdaten::stopRecording() {
    FRecording = false;
    Shape1->SetColor(ShapeGreen);
    BtStart->setText(QStringLiteral("START"));
    BtStart->setToolTip(T->Strings.at(4));
    setWindowTitle(FTableName);
    EditIntervall->setEnabled(true);
    EditMax->setEnabled(true);
    GridModel->SetReadOnly(false);
    RxSpeedButton1->setEnabled(Table->Active());
    updateNavButtons();
    PanelInfo->hide();
    // A drag in progress ends with the recording.
    FDragging = false;
    Timer1->stop();
    StatusPanels[1]->setText(QStringLiteral("-"));
}

void TFormdaten::Timer1Timer() {
    if (!FRecording) return;
    // Alternates each tick between red and the button colour, a one-second blink.
    Shape1->SetColor(Shape1->Color() == ShapeRed ? palette().color(QPalette::Button) : ShapeRed);
    const int seconds = Recorder.AddSample(MeasuredValues);
    StatusPanels[1]->setText(IntToStrWidth(seconds, 0) + QStringLiteral(" s"));
    // BtStartClick with FRecording set stops the recording, and stopRecording hides the panel, so
    // the limit message is shown only after it.
    if (Recorder.LimitReached()) {
        BtStartClick();
        PanelInfo->setText(T->Strings.at(5));
        PanelInfo->show();
        PanelInfo->raise();
        return;
    }
    if (!Recorder.IntervalComplete()) return;
    // A record is written only when the interval is complete; Skipped leaves the error flag as it
    // is.
    switch (Recorder.FinishInterval(QDateTime::currentDateTime(), FTableLevel, cbNurBetrieb->isChecked())) {
    case TTableRecorder::TWriteResult::Written:
        FWriteErrorShown = false;
        break;
    case TTableRecorder::TWriteResult::Failed:
        // Once, not every second: the next ticks retry without a word until one succeeds.
        if (!FWriteErrorShown) {
            FWriteErrorShown = true;
            ShowError(Recorder.LastError());
        }
        break;
    case TTableRecorder::TWriteResult::Skipped:
        break;
    }
}

// Builds all print lines from the table first, then fills the report, warns about mixed units, and
// shows the report last.
void PrintTable(TFormdaten& Form) {
    const TTablePrintout printout =
        MakeTablePrintout(*Form.Table, Form.T->Strings, Form.FTableLevel, Form.FTableName);
    ResetReport();
    for (const QString& line : printout.Lines)
        AddPrintCommand(line);
    if (printout.MixedUnits) ShowInfo(MixedUnitsWarning());
    ShowReport();
}

void TFormdaten::BtDruckClick() {
    try {
        PrintTable(*this);
    } catch (const DbfError&) {
        ShowCaughtError();
    }
}

void TFormdaten::RxSpeedButton1Click() {
    ImportMiraNTTable();
}

void TFormdaten::ImportMiraNTTable() {
    if (!Table->Active()) return;
    try {
        // Done first, so records appended elsewhere count in the emptiness test.
        Table->Refresh(); // records another instance appended count too
    } catch (const DbfError& e) {
        ShowError(e.Message);
        return;
    }
    // While recording the table is not empty either: the recorder numbers its next
    // record from the number it read at the start.
    if (FRecording || Table->RecordCount() >= 1) {
        ShowError(T->Strings.at(12));
        return;
    }
    if (!OpenDialogMira) {
        // Made at the first import: a file dialog is costly, and most windows never import.
        OpenDialogMira = new QFileDialog(this);
        OpenDialogMira->setObjectName(QStringLiteral("OpenDialogMira"));
        OpenDialogMira->setOption(QFileDialog::DontUseNativeDialog);
        OpenDialogMira->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialogMira->setFileMode(QFileDialog::ExistingFile);
        OpenDialogMira->setDefaultSuffix(QStringLiteral("DBF"));
    }
    // The last file chosen, restored from the placement store, is offered again.
    if (!FMiraFileName.isEmpty()) OpenDialogMira->selectFile(FMiraFileName);
    // A cancelled dialog or one without a file leaves the table untouched.
    if (OpenDialogMira->exec() != QDialog::Accepted || OpenDialogMira->selectedFiles().isEmpty()) return;
    FMiraFileName = OpenDialogMira->selectedFiles().first();
    // Kept at once: the store saves while the window is being destroyed.
    FormStorage1->WriteValue(QStringLiteral("OpenDialogMira.FileName"), FMiraFileName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TMiraImport import;
    // The wait cursor stays for the whole import and is restored before any error is shown.
    const TImportResult result = import.Run(*Table, FMiraFileName);
    QApplication::restoreOverrideCursor();
    updateNavButtons();
    if (!result.Error.isEmpty()) ShowError(result.Error);
}

void TFormdaten::BtDiagrammClick() {
    ShowDiagramWindow();
}

void TFormdaten::BtHilfe1Click() {
    OpenHelpTopic(QStringLiteral("Tabelle"));
}

void TFormdaten::BtcloseClick() {
    // Closing the MDI frame closes this window, which deletes itself on close.
    FMdi->Frame()->close();
}

void TFormdaten::updateNavButtons() {
    // Record 1 of 5 enables only Next and Last, record 5 of 5 only First and Prior; recording, an
    // edit or a closed table gives recNo 0 and disables all four.
    const bool browsing = !FRecording && Table->Active() && Table->State() == TDbfState::Browse;
    const int recNo = browsing ? Table->RecNo() : 0;
    const bool back = recNo > 1;
    const bool forward = recNo > 0 && recNo < Table->RecordCount();
    dbsBtnFirst->setEnabled(back);
    dbSBtnPrior->setEnabled(back);
    dbSBtnNext->setEnabled(forward);
    dbSBtnLast->setEnabled(forward);
}

// The grid's current row is the table's current record.
void TFormdaten::followCursor() {
    // RecNo is 1-based; record 3 is row 2.
    const int row = Table->Active() ? Table->RecNo() - 1 : -1;
    if (row < 0 || row >= GridModel->rowCount() || DBGrid->currentIndex().row() == row) return;
    FFollowingCursor = true;
    // The current column is kept, or column 0 when there is none.
    DBGrid->setCurrentIndex(GridModel->index(row, std::max(DBGrid->currentIndex().column(), 0)));
    FFollowingCursor = false;
}

void TFormdaten::PanelInfoClick() {
    // While recording the panel stays, since it shows that saving is active.
    if (!FRecording) PanelInfo->hide();
}

void TFormdaten::PanelInfoMouseDown(int X, int Y) {
    // The press point in panel coordinates is the anchor of the drag.
    FDragX = X;
    FDragY = Y;
    FDragging = true;
}

void TFormdaten::PanelInfoMouseUp() {
    FDragging = false;
}

void TFormdaten::PanelInfoMouseMove(int X, int Y) {
    if (!FDragging) return;
    // The panel moves by the mouse's offset from the anchor: at x 100 with anchor 10, the mouse at
    // 25 moves it to x 115.
    int left = PanelInfo->x() + X - FDragX;
    int top = PanelInfo->y() + Y - FDragY;
    const int w = PanelInfo->width();
    const int h = PanelInfo->height();
    // At least 20 pixels clear of the right and bottom edges, never past the top left.
    if (top + h > height() - 20) {
        top = height() - h - 20;
        // Each clamp sets the anchor to the current mouse point, so a move back starts from the
        // clamped position at once.
        FDragY = Y;
    }
    if (left + w > width() - 20) {
        left = width() - w - 20;
        FDragX = X;
    }
    if (left < 0) {
        left = 0;
        FDragX = X;
    }
    if (top < 0) {
        top = 0;
        FDragY = Y;
    }
    PanelInfo->move(left, top);
}

bool TFormdaten::eventFilter(QObject* watched, QEvent* event) {
    // Every press, move and release on the panel is consumed; a release inside the panel counts as
    // a click.
    if (watched == PanelInfo) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                const QPoint p = me->position().toPoint();
                PanelInfoMouseDown(p.x(), p.y());
            }
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            PanelInfoMouseMove(p.x(), p.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                if (PanelInfo->rect().contains(me->position().toPoint())) PanelInfoClick();
                PanelInfoMouseUp();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormdaten::FormResize() {
    // Centred across the MDI frame's width; a frame narrower than the panel puts it at x 1.
    const int left = (FMdi->Frame()->frameGeometry().width() - PanelInfo->width()) / 2;
    PanelInfo->move(left < 0 ? 1 : left, PanelInfo->y());
}

void TFormdaten::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormdaten::FormShow() {
    // Runs once, at the first show; the maximum then starts at "-" whatever was set before.
    TranslateForm(this);
    EditMax->setCurrentIndex(0);
}

void TFormdaten::FormStorage1RestorePlacement() {
    // The interval is not stored: every window starts at "1 s".
    EditIntervall->setCurrentIndex(0);
    FMiraFileName = FormStorage1->ReadValue(QStringLiteral("OpenDialogMira.FileName"));
}

void TFormdaten::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
    // The first show of a window that is already active gets the activation it would otherwise
    // miss.
    if (FMdi->IsActive()) FormActivate();
}

// Maximised on every activation as an MDI child; a top-level window is left as it is.
void TFormdaten::FormActivate() {
    // Called through the MDI helper on each activation.
    FMdi->MaximizeSoon();
}

/*
 * Shows the records of the open measurement table as curves on a paint box between two white tool
 * bars, one page of time at a time, with the profile and time scale chosen in combo boxes. Redraws
 * are not done at once: handlers set FRedrawCountdown, and the 100 ms Timer1Timer counts it down
 * and calls DrawChart at zero, so a burst of resizes or choices gives one drawing. Autorefresh
 * adds a drawing about every five seconds. DrawChart and PrintChart make the same profile
 * selection and time-scale fallback, then draw into an image or feed the report window. The two
 * combo indexes go through the placement store as EditZeitTag and EditProfilTag.
 */
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/forms/MdiChild.h"
#include "acquisition/forms/ToolBarParts.h"

#include "acquisition/core/Settings.h"
#include "acquisition/forms/ChartPaintBox.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/Report.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/reports/ChartData.h"
#include "acquisition/reports/ChartDrawing.h"
#include "acquisition/reports/ChartPainterCanvas.h"
#include "acquisition/reports/ChartPrint.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"
#include "platform/FileLookup.h"
#include "platform/gui/PlacementStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keys of the placement store for the two combo indexes; the constructor writes "0" under both,
// and SavePlacement writes the current tags.
const QString ZeitTagKey = QStringLiteral("EditZeit.Tag");
const QString ProfilTagKey = QStringLiteral("EditProfil.Tag");
// Used both for the first resize and as sizeHint, so a cascaded or restored chart gets the same
// room.
constexpr QSize CreatedSize(651, 451);

// A white bar of the window's tool bar height.
QFrame* whiteBar(QWidget* parent, const char* name) {
    QFrame* f = WhitePanel(parent, name);
    f->setFixedHeight(35);
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// An index out of range leaves the box with no selection (-1); unlike selectProfileIndex, there is
// no fallback to the first entry.
void selectIndex(QComboBox* Box, int Index) {
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : -1);
}

// The stored profile, or the first one when it is gone (deleted since), so the chart
// never opens on no profile while there are some.
int selectProfileIndex(QComboBox* Box, int Index) {
    // Example: a stored index of 7 with three profiles selects 0; with an empty box it gives -1.
    // The index actually set is returned, so the caller's tag follows it.
    if (Index < 0 || Index >= Box->count()) Index = Box->count() > 0 ? 0 : -1;
    Box->setCurrentIndex(Index);
    return Index;
}

} // namespace

// The order matters: the widgets exist before TranslateForm runs, and the timer starts last, so no
// tick meets a half-built window. DiagramWindowOpen is already true while the constructor runs.
TFormDiagramm::TFormDiagramm(QWidget* parent)
    : QWidget(parent), Table(new TDbfTable(this)), TAbleProfile(new TDbfTable(this)) {
    // The MDI helper calls FormActivate on each activation of the sub window.
    FMdi = new TMdiChild(this, [this] { FormActivate(); });
    setObjectName(QStringLiteral("FormDiagramm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Diagram"));
    resize(CreatedSize);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    DiagramWindowOpen = true;
    buildTopBar();
    PaintBox = new TChartPaintBox(this);
    PaintBox->OnPaint = [this] { PaintBoxPaint(); };
    buildBottomBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(PaintBox, 1);
    layout->addWidget(SpeedBar2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFormDiagramm::Timer1Timer);

    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetIniFile(PlacementIniName, QStringLiteral("Diagramm"));
    FormStorage1->WriteValue(ZeitTagKey, QStringLiteral("0"));
    FormStorage1->WriteValue(ProfilTagKey, QStringLiteral("0"));
    connect(FormStorage1, &TFormStorage::RestorePlacement, this,
            &TFormDiagramm::FormStorage1RestorePlacement);
    connect(FormStorage1, &TFormStorage::SavePlacement, this, [this] {
        FormStorage1->WriteValue(ZeitTagKey, QString::number(EditZeitTag));
        FormStorage1->WriteValue(ProfilTagKey, QString::number(EditProfilTag));
    });

    TranslateForm(this);

    // The first drawing comes five ticks (about half a second) after construction. Autorefresh
    // first waits 50 ticks.
    FRedrawCountdown = 5;
    FRefreshCountdown = 50;
    // The default is "30 min", until a restored placement or FormShow applies a stored index.
    EditZeit->setCurrentIndex(1);
    // A missing or unreadable "Profile.ADT" is reported, and the window still opens, with an empty
    // profile list.
    try {
        openProfiles();
    } catch (const DbfError&) {
        ShowCaughtError();
    }
    Timer1->start();
}

TFormDiagramm::~TFormDiagramm() {
    FormStorage1->FormDestroying();
    Timer1->stop();
    DiagramWindowOpen = false;
    // The global is cleared only while it still names this window.
    if (DiagramWindow == this) DiagramWindow = nullptr;
}

// Widgets go in left to right in the order listed; the final stretch keeps them at the left edge.
void TFormDiagramm::buildTopBar() {
    Panel1 = whiteBar(this, "Panel1");
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(6);
    Btclose = ImageButton(Panel1, "Btclose", ToolIcon(ToolImage::Exit), QStringLiteral("Fenster schließen"));
    connect(Btclose, &QToolButton::clicked, this, &TFormDiagramm::BtCloseClick);
    BtHilfe =
        ImageButton(Panel1, "BtHilfe", ToolIcon(ToolImage::Help), QStringLiteral("Beschreibung öffnen"));
    connect(BtHilfe, &QToolButton::clicked, this, &TFormDiagramm::BtHilfeClick);
    BtRefresh = ImageButton(Panel1, "BtRefresh", style()->standardIcon(QStyle::SP_BrowserReload),
                            QStringLiteral("Aktualisieren"));
    connect(BtRefresh, &QToolButton::clicked, this, &TFormDiagramm::BtRefreshClick);
    Label1 = label(Panel1, "Label1", QStringLiteral("Profil"));
    EditProfil = new QComboBox(Panel1);
    EditProfil->setObjectName(QStringLiteral("EditProfil"));
    QFont bold = EditProfil->font();
    bold.setBold(true);
    EditProfil->setFont(bold);
    EditProfil->setMinimumWidth(160);
    // activated fires only on a user choice, so setCurrentIndex in FormShow or the restore does
    // not run EditProfilChange.
    connect(EditProfil, &QComboBox::activated, this, &TFormDiagramm::EditProfilChange);
    BtPrint = ImageButton(Panel1, "BtPrint", ToolIcon(ToolImage::Print), QStringLiteral("Drucken"));
    connect(BtPrint, &QToolButton::clicked, this, &TFormDiagramm::BtPrintClick);
    cbAutorefresh = new QCheckBox(QStringLiteral("Autorefresh"), Panel1);
    cbAutorefresh->setObjectName(QStringLiteral("cbAutorefresh"));
    for (QWidget* w : std::initializer_list<QWidget*>{Btclose, BtHilfe, BtRefresh, Label1, EditProfil,
                                                      BtPrint, cbAutorefresh})
        bar->addWidget(w);
    bar->addStretch(1);
}

void TFormDiagramm::buildBottomBar() {
    SpeedBar2 = whiteBar(this, "SpeedBar2");
    auto* bar = new QHBoxLayout(SpeedBar2);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(6);
    QStyle* st = style();
    Btbegin = ImageButton(SpeedBar2, "Btbegin", st->standardIcon(QStyle::SP_MediaSkipBackward),
                          QStringLiteral("Gehe zum Anfang"));
    connect(Btbegin, &QToolButton::clicked, this, &TFormDiagramm::BtbeginClick);
    BtLeft = ImageButton(SpeedBar2, "BtLeft", st->standardIcon(QStyle::SP_ArrowLeft),
                         QStringLiteral("Zurück blättern"));
    connect(BtLeft, &QToolButton::clicked, this, &TFormDiagramm::BtLeftClick);
    BtRight = ImageButton(SpeedBar2, "BtRight", st->standardIcon(QStyle::SP_ArrowRight),
                          QStringLiteral("Vorwärts blättern"));
    connect(BtRight, &QToolButton::clicked, this, &TFormDiagramm::BtRightClick);
    Label2 = label(SpeedBar2, "Label2", QStringLiteral("Seite"));
    EditSeite = new QSpinBox(SpeedBar2);
    EditSeite->setObjectName(QStringLiteral("EditSeite"));
    EditSeite->setRange(1, 99);
    EditSeite->setValue(1);
    // valueChanged also fires on the program's own setValue calls when the value really changes,
    // so the paging buttons and EditZeitChange reach EditSeiteChange and its redraw.
    connect(EditSeite, &QSpinBox::valueChanged, this, &TFormDiagramm::EditSeiteChange);
    Label3 = label(SpeedBar2, "Label3", QStringLiteral("Zeitmaßstab /Seite"));
    EditZeit = new QComboBox(SpeedBar2);
    EditZeit->setObjectName(QStringLiteral("EditZeit"));
    // The entry index is what DrawChart and PrintChart pass as the time scale, so the order must
    // match TimeScaleCount and the chart code.
    EditZeit->addItems({QStringLiteral("5 min"), QStringLiteral("30 min"), QStringLiteral("60 min"),
                        QStringLiteral("2 h"), QStringLiteral("5 h"), QStringLiteral("10 h"),
                        QStringLiteral("24 h")});
    connect(EditZeit, &QComboBox::activated, this, &TFormDiagramm::EditZeitChange);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Btbegin, BtLeft, BtRight, Label2, EditSeite, Label3, EditZeit})
        bar->addWidget(w);
    bar->addStretch(1);
    // The page starts at 1, so there is nothing to go back to.
    setBackButtons(false);
}

// The profile names of the whole table in index order, each once.
void TFormDiagramm::openProfiles() {
    TAbleProfile->Open(FindFileNoCase(ProgramDir, QStringLiteral("Profile.ADT")), true);
    EditProfil->clear();
    TAbleProfile->CancelRange();
    TAbleProfile->SetIndexName(QStringLiteral("PRIMARY"));
    TDbfField& profil = TAbleProfile->FieldByName(QStringLiteral("Profil"));
    QString previous;
    for (TAbleProfile->First(); !TAbleProfile->Eof(); TAbleProfile->Next()) {
        // Only neighbouring rows are compared, after UpperGermanAscii, so a name appears once only
        // when its rows are adjacent in the PRIMARY index.
        const QString name = UpperGermanAscii(profil.AsString());
        if (name != previous) EditProfil->addItem(name);
        previous = name;
    }
    // No profile is selected until FormShow or the restored placement picks one.
    EditProfil->setCurrentIndex(-1);
}

// The size it was created with: the surface has no size of its own to ask for, and
// without this a cascaded chart showed its two bars and hardly any plot.
QSize TFormDiagramm::sizeHint() const {
    return CreatedSize;
}

void TFormDiagramm::OpenTable(const QString& Path) {
    // Example: "/data/M1.DBF" gives FPath "/data/" and FTableName "M1.DBF". Without a slash,
    // lastIndexOf gives -1, so FPath is empty and FTableName is the whole path.
    const int slash = int(Path.lastIndexOf(u'/'));
    FFileName = Path;
    FPath = Path.left(slash + 1);
    FTableName = Path.mid(slash + 1);
    // Every newly bound table starts on page 1.
    EditSeite->setValue(1);
    try {
        Table->Open(FPath + FTableName, true);
        // The table name joins the title only when the open succeeded.
        setWindowTitle(windowTitle() + QStringLiteral("  ") + FTableName);
    } catch (const DbfError&) {
        ShowCaughtError();
    }
}

void TFormDiagramm::SelectProfile(const QString& Name) {
    // Opens the table on first use, for example when the constructor's open failed. Errors of the
    // table engine reach the caller.
    if (!TAbleProfile->Active()) {
        TAbleProfile->Open(FindFileNoCase(ProgramDir, QStringLiteral("Profile.ADT")), true);
        TAbleProfile->SetIndexName(QStringLiteral("PRIMARY"));
    } else {
        // Rows the profile manager changed or added since show at this redraw.
        TAbleProfile->Refresh();
    }
    // A range from Name to Name keeps only the rows whose index key equals Name.
    TAbleProfile->SetRange(Name, Name);
}

void TFormDiagramm::DrawChart() {
    // The guard stops re-entry: timer ticks and the refresh button can arrive while an error box
    // from this call is still open.
    if (FDrawing) return;
    FDrawing = true;
    TChartState state;
    try {
        SelectProfile(EditProfil->currentText());
        // An invalid scale index falls back to the first scale, and the combo shows it.
        if (EditZeit->currentIndex() < 0 || EditZeit->currentIndex() >= TimeScaleCount)
            EditZeit->setCurrentIndex(0);
        const QList<TChartRow> rows = ReadChartRows(*TAbleProfile);
        const QSize size = PaintBox->size();
        // A paint box of no size (for example while the window is minimised) skips the drawing,
        // but the state fields below are still taken.
        if (!size.isEmpty()) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(ColorOf(clBtnFace));
            {
                QPainter painter(&image);
                TChartPainterCanvas canvas(painter);
                ::DrawChart(canvas, size.width(), size.height(), *Table, rows, EditZeit->currentIndex(),
                            EditSeite->value(), German, state);
            }
            PaintBox->SetImage(std::move(image));
        }
        FAxesWidth = state.AxesWidth;
        FMixedUnits = state.MixedUnits;
        FDrawErrorShown = false;
    } catch (const DbfError& e) {
        // The fields take whatever the failing drawing had filled in before the error.
        FAxesWidth = state.AxesWidth;
        FMixedUnits = state.MixedUnits;
        // Once, not at every tick: the next redraws fail quietly until one succeeds.
        if (!FDrawErrorShown) {
            FDrawErrorShown = true;
            ShowError(e.Message);
        }
    }
    FDrawing = false;
}

void TFormDiagramm::Timer1Timer() {
    // The timer ticks on under a modal box; the redraw that opened it is still running.
    if (FDrawing) return;
    // Example: a countdown of 3 gives 2, 1, 0 on three ticks, and the drawing happens on the
    // third, about 300 ms later. New requests only reset the count, so the drawing runs once.
    if (FRedrawCountdown > 0) {
        --FRedrawCountdown;
        if (FRedrawCountdown == 0) DrawChart();
    }
    // The counter goes 50 down to 0, and the next tick draws and reloads it, so autorefresh draws
    // every 51 ticks, about 5.1 s.
    if (cbAutorefresh->isChecked()) {
        if (FRefreshCountdown > 0) {
            --FRefreshCountdown;
        } else {
            DrawChart();
            FRefreshCountdown = 50;
        }
    }
}

void TFormDiagramm::PaintBoxPaint() {
    // A paint raises a finished or nearly finished countdown back to 3; a longer pending one (5
    // after a resize) is kept.
    if (FRedrawCountdown < 3) FRedrawCountdown = 3;
}

void TFormDiagramm::FormResize() {
    FRedrawCountdown = 5;
}

void TFormDiagramm::EditProfilChange(int Index) {
    EditProfilTag = Index;
    // The profile is selected at once, so a table error shows now; the drawing follows three ticks
    // later.
    FRedrawCountdown = 3;
    try {
        SelectProfile(EditProfil->currentText());
    } catch (const DbfError&) {
        ShowCaughtError();
    }
}

void TFormDiagramm::EditZeitChange(int Index) {
    EditZeitTag = Index;
    // A new time scale goes back to page 1. Only when the page was other than 1 does this also run
    // EditSeiteChange.
    EditSeite->setValue(1);
    setBackButtons(false);
    FRedrawCountdown = 3;
}

void TFormDiagramm::EditSeiteChange() {
    setBackButtons(EditSeite->value() != 1);
    FRedrawCountdown = 3;
}

void TFormDiagramm::BtbeginClick() {
    // No countdown is set here: the redraw comes through EditSeiteChange, and only when the page
    // really changed.
    EditSeite->setValue(1);
    setBackButtons(false);
}

void TFormDiagramm::BtLeftClick() {
    // Page 1 is the floor, and the back buttons turn off on reaching it.
    if (EditSeite->value() > 1) EditSeite->setValue(EditSeite->value() - 1);
    if (EditSeite->value() == 1) setBackButtons(false);
}

void TFormDiagramm::BtRightClick() {
    // At 99 the value does not change, so no redraw follows, but the back buttons are still
    // enabled.
    EditSeite->setValue(EditSeite->value() + 1); // the edit stops at 99
    setBackButtons(true);
}

void TFormDiagramm::setBackButtons(bool Enabled) {
    Btbegin->setEnabled(Enabled);
    BtLeft->setEnabled(Enabled);
}

void TFormDiagramm::BtRefreshClick() {
    DrawChart();
}

void TFormDiagramm::BtPrintClick() {
    try {
        // Profile and table errors from the print path are reported here; other exceptions pass
        // on.
        PrintChart(*this);
    } catch (const DbfError&) {
        ShowCaughtError();
    }
}

void TFormDiagramm::BtHilfeClick() {
    OpenHelpTopic(QStringLiteral("Diagramm"));
}

void TFormDiagramm::BtCloseClick() {
    // Closes the MDI sub window, not this widget alone; the sub window is created with
    // WA_DeleteOnClose.
    FMdi->Frame()->close();
}

void TFormDiagramm::FormStorage1RestorePlacement() {
    // Both tags are read first, then clamped: the profile tag takes the index selectProfileIndex
    // really set, while the scale may stay unselected if out of range.
    EditZeitTag = FormStorage1->ReadValue(ZeitTagKey).toInt();
    EditProfilTag = FormStorage1->ReadValue(ProfilTagKey).toInt();
    EditProfilTag = selectProfileIndex(EditProfil, EditProfilTag);
    selectIndex(EditZeit, EditZeitTag);
}

void TFormDiagramm::FormShow() {
    // Applies the tags again once the profile list is filled, with the same clamping as the
    // restore.
    EditProfilTag = selectProfileIndex(EditProfil, EditProfilTag);
    selectIndex(EditZeit, EditZeitTag);
}

void TFormDiagramm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormDiagramm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs only on the first showing. If the sub window was activated before it became
    // visible, the missed FormActivate is made up here.
    if (FShown) return;
    FShown = true;
    FormShow();
    if (FMdi->IsActive()) FormActivate();
}

// Maximised on every activation as an MDI child, once the stored placement is back.
void TFormDiagramm::FormActivate() {
    // Called on every activation, so a chart the user un-maximised maximises again when it next
    // gets the focus.
    FMdi->MaximizeSoon();
}

void ShowDiagramWindow() {
    // An existing window is made the active MDI sub window and raised; no second one is created.
    if (DiagramWindowOpen && DiagramWindow) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(DiagramWindow->parentWidget()))
            if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        DiagramWindow->raise();
        return;
    }
    // Without an open table window there is no table to chart, so nothing happens.
    if (!TableWindowOpen || !TableWindow) return;
    auto* w = new TFormDiagramm(nullptr);
    DiagramWindow = w;
    if (FormMain) {
        // Without a main window the chart stays a top-level widget.
        QMdiSubWindow* sub = FormMain->MdiArea->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The window is shown before OpenTable, so FormShow has run and the title already exists when
    // the table name is appended.
    w->show();
    w->OpenTable(TableWindow->FFileName);
    if (FormMain) FormMain->UpdateMenuItems();
}

void PrintChart(TFormDiagramm& Window) {
    Window.SelectProfile(Window.EditProfil->currentText());
    if (Window.EditZeit->currentIndex() < 0 || Window.EditZeit->currentIndex() >= TimeScaleCount)
        Window.EditZeit->setCurrentIndex(0);
    const QList<TChartRow> rows = ReadChartRows(*Window.TAbleProfile);
    const QStringList lines =
        ChartPrintLines(*Window.Table, rows, Window.EditZeit->currentIndex(), Window.EditSeite->value(),
                        Window.FTableName, Window.FMixedUnits);
    ResetReport();
    for (const QString& line : lines)
        AddPrintCommand(line);
    ShowReport();
}

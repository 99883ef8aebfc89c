/*
 * Runs the profile manager over the profile table: the combo box picks a profile name, which
 * restricts the table to that profile's rows, and the grid model shows those rows. The constructor
 * opens the table and lists the names, and each button handler wrapped by guarded shows a
 * table-layer error instead of letting it leave the slot. The table cursor and the grid's current
 * row follow each other both ways: cursor and data changes move the grid row, choosing a grid row
 * moves the record, and FFollowingCursor stops the echo. Headers, column widths and navigator
 * pictures wait for the first showing, stored widths are applied after that fit, and every way of
 * closing posts a pending edit first.
 */
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/forms/ShownFont.h"

#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/ProfileGridModel.h"
#include "acquisition/reports/ProfileTable.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"
#include "platform/gui/PlacementStore.h"
#include "platform/StrHolder.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes an auto-raised tool button. An icon gets a 20×20 size; a caption shows as text alone
// without an icon and beside it with one. With neither, only the tooltip describes the button.
QToolButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                    const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(20, 20));
    }
    if (!caption.isEmpty()) {
        b->setText(caption);
        b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    }
    b->setMinimumHeight(28);
    return b;
}

// A handler run from a button: an error of the table layer is shown, and the dialog goes on.
template <typename Handler> auto guarded(TFormProfile* form, Handler handler) {
    // The returned lambda holds the form and the member pointer; each click runs the member
    // through RunShowingErrors, so an error is reported and the dialog stays usable.
    return [form, handler] { RunShowingErrors([form, handler] { (form->*handler)(); }); };
}

// Key of the stored column layout: one width per column, in column order, joined with commas.
const QString GridLayoutValue = QStringLiteral("dbGrid.Columns");

// The colour column shows the row's colour as a swatch, selected or not: the selection
// only frames it, so the colour number never shows in place of the colour.
class ColorSwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant brush = index.data(Qt::BackgroundRole);
        // A cell without a brush in its background role falls back to the default painting, text
        // included.
        if (!brush.canConvert<QBrush>()) return QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        // The whole cell is filled with the model's brush. A selected cell only adds a 2-pixel
        // highlight frame, inset by one pixel so the pen stays inside the cell.
        painter->fillRect(option.rect, brush.value<QBrush>());
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }
};

// The widths the grid starts with: the designed ones of "Bezeichnung" and "Einheit",
// the others narrow; each at least as wide as its title and its contents. Later calls
// (another language, a stored layout) only widen a column that would cut its title.
void fitGridColumns(QTableView* Grid, bool Initial = false) {
    QHeaderView* header = Grid->horizontalHeader();
    for (int c = 0; c < TProfileGridModel::ColumnCount; ++c) {
        int designed = 40;
        if (c == TProfileGridModel::ColBezeichnung) designed = 121;
        if (c == TProfileGridModel::ColEinheit) designed = 67;
        // The width needed is the largest of the designed width, the header title's hint and the
        // contents' hint. Example: a "Bezeichnung" title needing 130 px gets 130 rather than the
        // designed 121.
        const int need = std::max({designed, header->sectionSizeHint(c),
                                   static_cast<const QAbstractItemView*>(Grid)->sizeHintForColumn(c)});
        // An initial fit sets every column to its need, even narrowing a wider one. Later fits
        // only widen columns narrower than their need and leave wider ones as the user or the
        // stored layout set them.
        if (Initial || header->sectionSize(c) < need) Grid->setColumnWidth(c, need);
    }
}

} // namespace

TFormProfile::TFormProfile(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormProfile"));
    setWindowTitle(QStringLiteral("Profilverwaltung"));
    // T holds the translatable texts by index: 0 and 1 are the title and label of the new-profile
    // box, 2 and 3 go before and after a duplicate name, and 4 starts the delete question.
    T = new TStrHolder(this, QStringLiteral("T"),
                       {QStringLiteral("Neues Profil"), QStringLiteral("Name"), QStringLiteral("Profil "),
                        QStringLiteral(" existiert schon"), QStringLiteral("Profil löschen")});
    Table = new TDbfTable(this);
    Table->setObjectName(QStringLiteral("Table"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(QStringLiteral("Profil"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditProfil = new QComboBox(Panel1);
    EditProfil->setObjectName(QStringLiteral("EditProfil"));
    EditProfil->setMinimumWidth(180);
    {
        QFont f = EditProfil->font();
        f.setBold(true);
        SetFontWhenShown(EditProfil, f);
    }
    BtClose =
        button(Panel1, "BtClose", QString(), QStringLiteral("Fenster schließen"), ToolIcon(ToolImage::Exit));
    BtHilfe = button(Panel1, "BtHilfe", QString(), QStringLiteral("Beschreibung öffnen"),
                     ToolIcon(ToolImage::Help));
    BtProfNeu = button(Panel1, "BtProfNeu", QStringLiteral("Neues Profil"),
                       QStringLiteral("Neues Profil anlegen"), {});
    BtLoesch = button(Panel1, "BtLoesch", QStringLiteral("Profil löschen"),
                      QStringLiteral("Aktuelles Profil löschen"), {});
    top->addWidget(Label1);
    top->addWidget(EditProfil);
    top->addWidget(BtProfNeu);
    top->addWidget(BtLoesch);
    top->addStretch(1);
    top->addWidget(BtHilfe);
    top->addWidget(BtClose);

    PanelNavigatorstamm = new QFrame(this);
    PanelNavigatorstamm->setObjectName(QStringLiteral("PanelNavigatorstamm"));
    PanelNavigatorstamm->setAutoFillBackground(true);
    {
        QPalette pal = PanelNavigatorstamm->palette();
        pal.setColor(QPalette::Window, Qt::white);
        PanelNavigatorstamm->setPalette(pal);
    }
    auto* nav = new QVBoxLayout(PanelNavigatorstamm);
    nav->setContentsMargins(2, 4, 2, 4);
    // Their pictures come at the first showing (showEvent): loading them costs the start.
    BtNeu =
        button(PanelNavigatorstamm, "BtNeu", QString(), QStringLiteral("Neuen Datensatz anlegen"), QIcon());
    BtEdit =
        button(PanelNavigatorstamm, "BtEdit", QString(), QStringLiteral("Datensatz bearbeiten"), QIcon());
    btDelete =
        button(PanelNavigatorstamm, "btDelete", QString(), QStringLiteral("Datensatz löschen"), QIcon());
    dbsBtnFirst =
        button(PanelNavigatorstamm, "dbsBtnFirst", QString(), QStringLiteral("Erster Datensatz"), QIcon());
    dbSBtnLast =
        button(PanelNavigatorstamm, "dbSBtnLast", QString(), QStringLiteral("Letzter Datensatz"), QIcon());
    for (QToolButton* b : {BtNeu, BtEdit, btDelete, dbsBtnFirst, dbSBtnLast})
        nav->addWidget(b);
    nav->addStretch(1);

    // The model reads straight from Table, so it shows whatever range RestrictToProfile has set.
    GridModel = new TProfileGridModel(*Table, this);
    dbGrid = new QTableView(this);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    // The headers come with the window's first showing: while they are hidden, the grid
    // does not measure their titles, in the bold font the header draws them in.
    dbGrid->horizontalHeader()->hide();
    dbGrid->verticalHeader()->hide();
    dbGrid->setModel(GridModel);
    dbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; rows change only through the entry dialog.
    dbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows keep a fixed height; fitColumnsAtFirstShowing derives it from the font.
    dbGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbGrid->verticalHeader()->setMinimumWidth(16);
    dbGrid->setItemDelegateForColumn(TProfileGridModel::ColFarbe, new ColorSwatchDelegate(dbGrid));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(PanelNavigatorstamm);
    body->addWidget(dbGrid, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel1);
    column->addLayout(body, 1);
    resize(526, 350);

    // The position and the grid's column layout.
    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetRegistry(QStringLiteral("Software\\HVL\\KOVIN"), QStringLiteral("Profile"));
    FormStorage1->WriteValue(GridLayoutValue, QString());
    // At saving, each column's current width is written, in column order.
    connect(FormStorage1, &TFormStorage::SavePlacement, this, [this] {
        QStringList widths;
        for (int c = 0; c < TProfileGridModel::ColumnCount; ++c)
            widths << QString::number(dbGrid->columnWidth(c));
        FormStorage1->WriteValue(GridLayoutValue, widths.join(u','));
    });
    connect(FormStorage1, &TFormStorage::RestorePlacement, this, [this] {
        fitColumnsAtFirstShowing(); // before the stored widths, which it would undo
        const QStringList widths = FormStorage1->ReadValue(GridLayoutValue).split(u',', Qt::SkipEmptyParts);
        // A stored list with another count, an empty one included, is ignored and the fitted
        // widths stay.
        if (widths.size() != TProfileGridModel::ColumnCount) return;
        for (int c = 0; c < TProfileGridModel::ColumnCount; ++c) {
            // A stored entry that does not come out as a positive number leaves that column at its
            // fitted width.
            const int w = StrToIntLoose(widths[c]);
            if (w > 0) dbGrid->setColumnWidth(c, w);
        }
        // Runs after the stored widths, so a stored column too narrow for its current title is
        // widened again.
        fitGridColumns(dbGrid);
    });

    // activated comes only from the user's choice. The program's own setCurrentIndex in selectName
    // does not emit it, so selectName restricts the table itself.
    connect(EditProfil, &QComboBox::activated, this, guarded(this, &TFormProfile::EditProfilChange));
    connect(BtProfNeu, &QToolButton::clicked, this, guarded(this, &TFormProfile::BtProfneuClick));
    connect(BtLoesch, &QToolButton::clicked, this, guarded(this, &TFormProfile::BtLoeschClick));
    connect(BtNeu, &QToolButton::clicked, this, guarded(this, &TFormProfile::BtNeuClick));
    connect(BtEdit, &QToolButton::clicked, this, guarded(this, &TFormProfile::BtEditClick));
    connect(btDelete, &QToolButton::clicked, this, guarded(this, &TFormProfile::BtSatzDeleteClick));
    connect(dbGrid, &QTableView::doubleClicked, this, guarded(this, &TFormProfile::dbGridDblClick));
    // Closing goes through reject and so through done(), which posts a pending edit.
    connect(BtClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(BtHilfe, &QToolButton::clicked, this, &TFormProfile::BtHilfeClick);
    // First and Last are enabled or disabled by updateNavButtons; the TableOpen check keeps a
    // closed table untouched.
    connect(dbsBtnFirst, &QToolButton::clicked, this, [this] {
        if (TableOpen()) Table->First();
    });
    connect(dbSBtnLast, &QToolButton::clicked, this, [this] {
        if (TableOpen()) Table->Last();
    });
    // Both a cursor move and a data change refresh the navigator buttons and bring the grid's
    // current row to the record.
    connect(Table, &TDbfTable::CursorChanged, this, [this] {
        updateNavButtons();
        followCursor();
    });
    connect(Table, &TDbfTable::DataChanged, this, [this] {
        updateNavButtons();
        followCursor();
    });
    // This fires for the user's choice and for followCursor's own move; gridRowChosen ignores the
    // latter.
    connect(dbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) gridRowChosen(current.row());
            });

    // FormCreate: open the table, list the names, show the first profile.
    EditProfil->clear();
    // Any DbfError in opening, indexing or listing closes the table again. TableOpen then stays
    // false, and every table-dependent handler does nothing.
    try {
        Table->Open(ProfileTableFileName());
        Table->SetIndexFieldNames(QLatin1String(ProfileOrder));
        Names = BuildProfileNameList(*Table);
    } catch (const DbfError& e) {
        if (Table->Active()) Table->Close();
        Names.clear();
        ShowError(e.Message);
    }
    EditProfil->addItems(Names);
    // With names, the first one is selected and restricts the table; without any, the combo box
    // shows nothing (index -1) and no range is set.
    selectName(Names.isEmpty() ? -1 : 0);
    updateNavButtons();
}

void TFormProfile::fitColumnsAtFirstShowing() {
    // Measured at the first showing: the titles are measured in the header's bold font,
    // whose files the start would otherwise load for a window nobody has opened yet.
    if (FColumnsFitted) return;
    // The flag is set first, so later showings and placement restores return at once.
    FColumnsFitted = true;
    dbGrid->horizontalHeader()->show();
    dbGrid->verticalHeader()->show();
    // Row height is the font height plus 6 px, e.g. 16 px text gives 22 px rows.
    dbGrid->verticalHeader()->setDefaultSectionSize(dbGrid->fontMetrics().height() + 6);
    fitGridColumns(dbGrid, true);
}

TFormProfile::~TFormProfile() {
    FormStorage1->FormDestroying();
}

bool TFormProfile::TableOpen() const {
    return Table->Active();
}

// Index -1 clears the combo box's selection without touching the table's range.
void TFormProfile::selectName(int index) {
    EditProfil->setCurrentIndex(index);
    if (index >= 0 && TableOpen()) RestrictToProfile(*Table, EditProfil->currentText());
}

// Runs at every showing: translate, widen any column cut by a new title, then return to the first
// profile. An error in restricting is shown and the window still opens.
void TFormProfile::FormShow() {
    TranslateForm(this);
    fitGridColumns(dbGrid); // the titles may have changed with the language
    try {
        selectName(Names.isEmpty() ? -1 : 0);
    } catch (const DbfError&) {
        ShowCaughtError();
    }
}

void TFormProfile::EditProfilChange() {
    if (TableOpen()) RestrictToProfile(*Table, EditProfil->currentText());
}

// Does nothing without an open table. A cancelled box leaves names and table unchanged.
void TFormProfile::BtProfneuClick() {
    if (!TableOpen()) return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(T->Strings.value(0));
    box.setLabelText(T->Strings.value(1));
    box.setTextValue(QString());
    if (box.exec() != QDialog::Accepted) return;
    // The text goes through UpperGermanAscii before the duplicate check, so the check compares
    // converted forms.
    const QString name = UpperGermanAscii(box.textValue());
    if (Names.contains(name)) {
        ShowError(T->Strings.value(2) + name + T->Strings.value(3));
        return;
    }
    // No row is written here; the new name is listed and selected, and its rows come from
    // BtNeuClick.
    Names << name;
    EditProfil->addItem(name);
    selectName(int(Names.size()) - 1);
}

void TFormProfile::BtLoeschClick() {
    // Without a selected profile there is no range, and nothing to delete.
    const int index = EditProfil->currentIndex();
    if (!TableOpen() || index < 0 || !Table->RangeActive()) return;
    // The question names the profile, so that a slip of the list is seen before the rows go.
    if (!AskYesNo(T->Strings.value(4) + QStringLiteral(" \"") + EditProfil->currentText() +
                  QStringLiteral("\"?")))
        return;
    // Names and the combo box hold the same entries at the same indices, so both lose the entry at
    // index.
    DeleteProfileRows(*Table);
    Names.removeAt(index);
    EditProfil->removeItem(index);
    // Nothing is left selected, so BtNeuClick and BtLoeschClick do nothing until a name is chosen.
    EditProfil->setCurrentIndex(-1);
}

void TFormProfile::BtNeuClick() {
    // Without a selected profile the row would belong to no listed name and never show.
    if (!TableOpen() || EditProfil->currentIndex() < 0) return;
    // The row is posted with its profile name and Messwert 0 before the dialog opens, so the
    // dialog edits an existing row.
    Table->Append();
    Table->FieldByName(QStringLiteral("Profil")).SetAsString(EditProfil->currentText());
    Table->FieldByName(QStringLiteral("Messwert")).SetAsInteger(0);
    Table->Post();
    // Cancelling the entry keeps the posted row.
    EditProfileEntry(*Table);
}

// Edits the table's current row, the one the grid follows.
void TFormProfile::BtEditClick() {
    if (TableOpen()) EditProfileEntry(*Table);
}

void TFormProfile::dbGridDblClick() {
    if (TableOpen()) EditProfileEntry(*Table);
}

// Deletes the current record only when the restricted table has rows.
void TFormProfile::BtSatzDeleteClick() {
    if (TableOpen() && Table->RecordCount() > 0) Table->Delete();
}

// Browse and Inactive have nothing pending; any other state (an unfinished edit or append) is
// posted.
void TFormProfile::FormClose() {
    if (TableOpen() && Table->State() != TDbfState::Browse && Table->State() != TDbfState::Inactive)
        Table->Post();
}

void TFormProfile::BtHilfeClick() {
    OpenHelpTopic(QStringLiteral("Profil"));
}

void TFormProfile::showEvent(QShowEvent* event) {
    fitColumnsAtFirstShowing();
    // A null icon on BtNeu marks the first showing; all five navigator pictures are set together
    // then and never again.
    if (BtNeu->icon().isNull()) {
        const std::pair<QToolButton*, QStyle::StandardPixmap> pictures[] = {
            {BtNeu, QStyle::SP_FileDialogNewFolder},
            {BtEdit, QStyle::SP_FileDialogDetailedView},
            {btDelete, QStyle::SP_TrashIcon},
            {dbsBtnFirst, QStyle::SP_MediaSkipBackward},
            {dbSBtnLast, QStyle::SP_MediaSkipForward}};
        for (const auto& [b, picture] : pictures) {
            b->setIcon(style()->standardIcon(picture));
            b->setIconSize(QSize(20, 20));
        }
    }
    // FormShow runs after the base show event, so the window is showing when it translates and
    // refits.
    QDialog::showEvent(event);
    FormShow();
}

// Every way out (Close button, Escape, accept) passes here. A failed post is shown and the dialog
// still closes.
void TFormProfile::done(int result) {
    try {
        FormClose();
    } catch (const DbfError&) {
        ShowCaughtError();
    }
    QDialog::done(result);
}

// RecNo counts from 1. Example with 3 records: at record 3, First is enabled and Last disabled; at
// record 1 it is the other way round. Outside browse state, or with no records, recNo is 0 and
// both are disabled.
void TFormProfile::updateNavButtons() {
    const bool browsing = TableOpen() && Table->State() == TDbfState::Browse && Table->RecordCount() > 0;
    const int recNo = browsing ? Table->RecNo() : 0;
    dbsBtnFirst->setEnabled(recNo > 1);
    dbSBtnLast->setEnabled(recNo > 0 && recNo < Table->RecordCount());
}

void TFormProfile::followCursor() {
    // The grid row is the record number minus one; a closed table gives -1.
    const int row = TableOpen() ? Table->RecNo() - 1 : -1;
    // Nothing moves when the row is outside the model or already current, so no extra selection
    // signal is sent.
    if (row < 0 || row >= GridModel->rowCount() || dbGrid->currentIndex().row() == row) return;
    FFollowingCursor = true;
    // The current column is kept, or column 0 when none is current yet.
    dbGrid->setCurrentIndex(GridModel->index(row, std::max(dbGrid->currentIndex().column(), 0)));
    FFollowingCursor = false;
}

void TFormProfile::gridRowChosen(int row) {
    // A row chosen during a pending edit, or while followCursor moves the grid, does not move the
    // record.
    if (FFollowingCursor || !TableOpen() || Table->State() != TDbfState::Browse) return;
    // Turns the 0-based grid row into the 1-based record number, and only for rows the table has.
    if (Table->RecNo() != row + 1 && row < Table->RecordCount()) Table->SetRecNo(row + 1);
}

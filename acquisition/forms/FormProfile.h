#pragma once
// The profile manager: lists the diagram profiles of "Profile.ADT", creates and
// deletes profiles, and adds, edits and deletes their rows through the entry dialog.
// One instance, created at start-up (it opens the table then) and shown modally.
#include "acquisition/forms/FormVariables.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QTableView;
class QToolButton;
class TDbfTable;
class TFormStorage;
class TProfileGridModel;
class TStrHolder;

class TFormProfile : public QDialog {
    Q_OBJECT
public:
    explicit TFormProfile(QWidget* parent = nullptr);
    ~TFormProfile() override;

    // Event handlers.
    void FormShow();
    void EditProfilChange();
    void BtProfneuClick();
    void BtLoeschClick();
    void BtNeuClick();
    void BtEditClick();
    void dbGridDblClick();
    void BtSatzDeleteClick();
    void FormClose();
    void BtHilfeClick();

    // The names as listed (the combo box's entries).
    QStringList Names;
    // Open when the table could be opened at creation; every button needs it.
    bool TableOpen() const;

    TDbfTable* Table;
    QFrame* Panel1;
    QLabel* Label1;
    QComboBox* EditProfil;
    QToolButton* BtClose;
    QToolButton* BtHilfe;
    QToolButton* BtProfNeu;
    QToolButton* BtLoesch;
    QFrame* PanelNavigatorstamm;
    QToolButton* BtNeu;
    QToolButton* BtEdit;
    QToolButton* btDelete;
    QToolButton* dbsBtnFirst;
    QToolButton* dbSBtnLast;
    QTableView* dbGrid;
    TProfileGridModel* GridModel;
    TFormStorage* FormStorage1;
    TStrHolder* T;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void selectName(int index);
    void updateNavButtons();
    void followCursor();
    void gridRowChosen(int row);
    void fitColumnsAtFirstShowing();
    bool FFollowingCursor = false;
    bool FColumnsFitted = false;
};

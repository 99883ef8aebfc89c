/*
 * Pairs a line edit with a folder button. The button checks the typed folder, offers to create it
 * when it is missing, then opens Qt's own folder chooser and writes the chosen folder back with
 * native separators.
 */
#include "acquisition/forms/DirectoryEdit.h"

#include "acquisition/forms/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : QWidget(parent) {
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Button = new QToolButton(this);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(Edit, 1);
    row->addWidget(Button);
    connect(Button, &QToolButton::clicked, this, &TDirectoryEdit::ButtonClick);
}

QString TDirectoryEdit::Text() const {
    return Edit->text();
}

void TDirectoryEdit::SetText(const QString& Text) {
    Edit->setText(Text);
}

void TDirectoryEdit::ButtonClick() {
    QString start = Edit->text().trimmed();
    if (!start.isEmpty() && !QFileInfo(start).isDir()) {
        if (AskYesNo(QStringLiteral("Das angegebene Verzeichnis existiert nicht. Soll es erstellt werden?") +
                     u'\n' + start)) {
            // A refused or failed creation still goes on to the chooser, which then starts in the
            // nearest existing parent.
            if (!QDir().mkpath(start))
                ShowError(QStringLiteral("Das Verzeichnis %1 kann nicht erstellt werden.").arg(start));
        }
        // Without it the chooser starts in the nearest folder that exists.
        while (!start.isEmpty() && !QFileInfo(start).isDir()) {
            const QString parentPath = QFileInfo(QDir::cleanPath(start)).path();
            // A root gives back itself and a bare relative name gives ".", so both end the walk
            // with no start folder and the chooser uses its default.
            if (parentPath == start || parentPath == QLatin1String(".")) {
                start.clear();
                break;
            }
            start = parentPath;
        }
    }
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DirectoryDialog"));
    // Qt's own dialog, so the popup guard and the object name apply to it; only folders are
    // listed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (!start.isEmpty()) dialog.setDirectory(start);
    // Cancel or an empty selection returns without touching the edit.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    Edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

/*
 * Builds the fixed-size "Info" dialog: a read-only, frameless text memo above a centred OK button
 * that accepts it. Every show centres the box on its screen, then refills the memo after the
 * form's translation, in German or English by the German flag, ending with the program version.
 * ShowAboutBox makes the box on the stack with no parent and runs it modally, so it is destroyed
 * as soon as exec returns.
 */
#include "acquisition/forms/AboutBox.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/Settings.h"

#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->viewport()->setAutoFillBackground(false); // the window's face colour
    Memo1->setFixedSize(260, 110);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Memo1);
    column->addWidget(OKButton, 0, Qt::AlignHCenter);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TAboutBox::FormShow() {
    TranslateForm(this);
    Memo1->clear();
    const QStringList lines = {
        QStringLiteral("KOVIN"),
        German ? QStringLiteral("Datenerfassung für") : QStringLiteral("Data acquisition for"),
        German ? QStringLiteral("Rauchgasanalysesysteme") : QStringLiteral("flue gas analysis systems"),
        QString(), ProgramVersion};
    for (const QString& line : lines) {
        Memo1->append(line);
        // setAlignment acts on the paragraph under the cursor, which after append is the new line,
        // so each line is centred as it is added.
        Memo1->setAlignment(Qt::AlignHCenter);
    }
}

void ShowAboutBox() {
    TAboutBox box(nullptr);
    box.exec();
}

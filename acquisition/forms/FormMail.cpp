/*
 * Builds the mail assistant. A fixed-height top panel holds the close and send buttons, the sender
 * label and the recipient and subject edits, all placed at absolute positions. Below it, a
 * monospaced text editor takes the remaining height. An event filter on the panel widens the edits
 * whenever the panel is resized. Sending converts the text to CRLF line ends, prefixes the
 * recipient with "SMTP:" and hands everything to SendMapiMail without a dialog.
 */
#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/ShownFont.h"

#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/MailAssistant.h"
#include "acquisition/forms/ReportIcons.h"
#include "common/Helpers.h"
#include "platform/gui/PlacementStore.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Labels are positioned absolutely and sized to their text by adjustSize.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Every edit starts at 300×22; FormResize later sets its width from the panel.
QLineEdit* makeEdit(QWidget* parent, const char* name, int x, int y) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 300, 22);
    return e;
}

} // namespace

TFormMail::TFormMail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormMail"));
    setWindowTitle(QStringLiteral("Mail Assistent"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(111);
    Panel1->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(Panel1);

    RxSpExit = new QToolButton(Panel1);
    RxSpExit->setObjectName(QStringLiteral("RxSpExit"));
    RxSpExit->setAutoRaise(true);
    RxSpExit->setIcon(ReportIcon(TReportGlyph::Close));
    RxSpExit->setIconSize(QSize(24, 24));
    RxSpExit->setGeometry(8, 8, 34, 34);

    BtSenden = new QToolButton(Panel1);
    BtSenden->setObjectName(QStringLiteral("BtSenden"));
    BtSenden->setAutoRaise(true);
    BtSenden->setText(QStringLiteral("SENDEN"));
    BtSenden->setIcon(ReportIcon(TReportGlyph::Mail));
    BtSenden->setIconSize(QSize(24, 24));
    BtSenden->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The glyph stands right of the caption.
    BtSenden->setLayoutDirection(Qt::RightToLeft);
    BtSenden->setGeometry(8, 50, 100, 34);

    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("Absender"), 130, 14);
    LabelAbsender = makeLabel(Panel1, "LabelAbsender", QStringLiteral("-"), 200, 14);
    LabelAbsender->setTextInteractionFlags(Qt::NoTextInteraction);
    // A sender "Name <address>" is text, not markup; the label runs to the edits' end.
    LabelAbsender->setTextFormat(Qt::PlainText);
    Label2 = makeLabel(Panel1, "Label2", QStringLiteral("Ziel"), 130, 46);
    EditZiel = makeEdit(Panel1, "EditZiel", 200, 42);
    Label3 = makeLabel(Panel1, "Label3", QStringLiteral("Betreff"), 130, 78);
    EditBetreff = makeEdit(Panel1, "EditBetreff", 200, 74);

    memotext = new QPlainTextEdit(this);
    memotext->setObjectName(QStringLiteral("memotext"));
    // A 13-pixel Courier New font without wrapping keeps columns of the text aligned, and both
    // scroll bars stay visible.
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(13);
    SetFontWhenShown(memotext, mono);
    memotext->setLineWrapMode(QPlainTextEdit::NoWrap);
    memotext->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memotext->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memotext, 1);

    // The window is centred on its screen at its initial 500×400 size.
    resize(500, 400);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetRegistry(QStringLiteral("pemlib"), QStringLiteral("Mail"));

    // The filter is installed only after the edits and the sender label exist, because FormResize
    // uses all three.
    Panel1->installEventFilter(this);
    connect(RxSpExit, &QToolButton::clicked, this, &TFormMail::RxSpExitClick);
    connect(BtSenden, &QToolButton::clicked, this, &TFormMail::BtSendenClick);
}

bool TFormMail::eventFilter(QObject* watched, QEvent* event) {
    // The panel follows the form's width through the layout; the edits follow the panel.
    if (watched == Panel1 && event->type() == QEvent::Resize) FormResize();
    return QDialog::eventFilter(watched, event);
}

void TFormMail::FormResize() {
    // Both edits, and the sender above them, end 20 pixels before the panel's right edge.
    for (QWidget* w : std::initializer_list<QWidget*>{EditZiel, EditBetreff, LabelAbsender})
        w->resize(std::max(0, Panel1->width() - w->x() - 20), w->height());
}

int TFormMail::SendContents(bool NoDialog) {
    QString body;
    const QString text = memotext->toPlainText();
    // Empty text gives an empty body rather than a lone CRLF. "a\nb" becomes "a\r\nb\r\n", and
    // "a\n" becomes "a\r\n\r\n".
    if (!text.isEmpty()) {
        const QStringList lines = text.split(u'\n');
        for (const QString& l : lines)
            body += l + QLatin1String("\r\n");
    }
    // The recipient is trimmed and then prefixed. The subject and the sender label's text are
    // passed as they stand.
    return SendMapiMail(EditBetreff->text(), body, LabelAbsender->text(),
                        QStringLiteral("SMTP:") + TrimBlanks(EditZiel->text()), NoDialog);
}

// Closing with this button accepts the dialog, just as sending does.
void TFormMail::RxSpExitClick() {
    accept();
}

void TFormMail::BtSendenClick() {
    // The result of SendContents is not checked; the window closes in every case.
    SendContents(true);
    accept();
}

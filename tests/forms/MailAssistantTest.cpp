// The mail form and the mail assistant with stand-in mail programs first on PATH: what
// each mode shows and sends, the error box, and a report that mails itself at once.
#include "acquisition/forms/MailAssistant.h"
#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/Report.h"
#include "acquisition/reports/ReportHooks.h"
#include "tests/support/FormVariable.h"
#include "tests/support/MailStandIns.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// These headers come right after the address and subject lines in every sendmail input checked
// below.
const QByteArray MimeHeaders = "MIME-Version: 1.0\n"
                               "Content-Type: text/plain; charset=UTF-8\n"
                               "Content-Transfer-Encoding: 8bit\n"
                               "\n";

// The body lines. Each mail joins them with newlines and ends with a trailing newline.
const QStringList Lines{"Zeile 1", "Zeile 2"};

class MailAssistantTest : public ::testing::Test {
protected:
    void SetUp() override { StandIns.Sendmail(0); }
    // Fails the test when a modal opens: a form that should not be shown would wait for ever.
    std::shared_ptr<testutil::ModalAnswer> RefuseModal() {
        return testutil::AnswerNextModal([](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    }
    testutil::MailStandIns StandIns;
};

} // namespace

TEST_F(MailAssistantTest, FormShowsTheMailAndSendsFromItsButton) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        QStringList shown;
        bool sentBeforeClick = true;
        // Everything is checked inside the modal hook, while the form is open, including that
        // sendmail has not run before Senden is clicked.
        auto seen = testutil::AnswerNextModal([&](QWidget* w) {
            auto* f = qobject_cast<TFormMail*>(w);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(FormMail, f);
            shown = QStringList{f->windowTitle(), f->LabelAbsender->text(), f->EditZiel->text(),
                                f->EditBetreff->text(), f->memotext->toPlainText()};
            sentBeforeClick = StandIns.Ran("sendmail");
            // The mail text's own font, given as the window shows.
            EXPECT_EQ(f->memotext->font().family(), "Courier New");
            EXPECT_EQ(f->memotext->font().pixelSize(), 13);
            f->EditZiel->setText(QStringLiteral("  neu@example.org "));
            f->BtSenden->click();
        });
        MailAssistant(mode, "ich@example.org", "du@example.org", "Messung", Lines);
        ASSERT_TRUE(seen->Seen);
        EXPECT_EQ(shown, (QStringList{"Mail Assistent", "ich@example.org", "du@example.org", "Messung",
                                      "Zeile 1\nZeile 2"}));
        EXPECT_FALSE(sentBeforeClick);
        EXPECT_EQ(StandIns.SendmailInput(), "From: ich@example.org\nTo: neu@example.org\nSubject: Messung\n" +
                                                MimeHeaders + "Zeile 1\nZeile 2\n");
        EXPECT_EQ(FormMail, nullptr);
        QFile::remove(StandIns.Path() + "/sendmail.args");
    }
}

TEST_F(MailAssistantTest, ClosingTheFormSendsNothing) {
    // Both the exit button and a plain close must end the form without sending.
    for (const char* how : {"RxSpExit", "close"}) {
        SCOPED_TRACE(how);
        auto seen = testutil::AnswerNextModal([how](QWidget* w) {
            auto* f = qobject_cast<TFormMail*>(w);
            ASSERT_NE(f, nullptr);
            if (QLatin1String(how) == QLatin1String("close"))
                f->close();
            else
                f->RxSpExit->click();
        });
        MailAssistant(1, "ich@example.org", "du@example.org", "Messung", Lines);
        ASSERT_TRUE(seen->Seen);
        EXPECT_FALSE(StandIns.Ran("sendmail"));
    }
}

TEST_F(MailAssistantTest, ModesThreeAndFourSendAtOnce) {
    StandIns.XdgEmail(0);
    auto modal = RefuseModal();
    // The padded recipient is trimmed into the mailto: argument, and the body gains a trailing
    // newline. Mode 3 sends through xdg-email and not sendmail.
    MailAssistant(3, "ich@example.org", " du@example.org ", "Messung", Lines);
    EXPECT_EQ(StandIns.Args("xdg-email"), (QStringList{"--utf8", "--subject", "Messung", "--body",
                                                       "Zeile 1\nZeile 2\n", "mailto:du@example.org"}));
    EXPECT_FALSE(StandIns.Ran("sendmail"));

    // Written with its address type, the recipient keeps one of the two.
    MailAssistant(4, "", "SMTP:du@example.org", "", Lines);
    EXPECT_EQ(StandIns.SendmailInput(), "To: SMTP:du@example.org\n" + MimeHeaders + "Zeile 1\nZeile 2\n");
    EXPECT_FALSE(modal->Seen);
}

TEST_F(MailAssistantTest, OtherModesDoNothing) {
    StandIns.XdgEmail(0);
    auto modal = RefuseModal();
    // Modes 5 and 9 show no form and start neither program.
    for (int mode : {5, 9})
        MailAssistant(mode, "ich@example.org", "du@example.org", "Messung", Lines);
    EXPECT_FALSE(modal->Seen);
    EXPECT_FALSE(StandIns.Ran("sendmail"));
    EXPECT_FALSE(StandIns.Ran("xdg-email"));
}

TEST_F(MailAssistantTest, MissingMailProgramShowsTheBoxWithMinusOne) {
    // Both program names point at nothing that exists, so each mode fails to start its program and
    // reports -1 in an error box titled "Fehler".
    MailTransport().SendmailProgram = QStringLiteral("kovin-no-such-sendmail");
    MailTransport().DialogProgram = QStringLiteral("kovin-no-such-xdg-email");
    for (int mode : {4, 3}) {
        SCOPED_TRACE(mode);
        auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
        MailAssistant(mode, "", "du@example.org", "Messung", Lines);
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Title, QStringLiteral("Fehler"));
        EXPECT_EQ(box->Text, QStringLiteral("Error sending mail (-1)."));
    }
}

TEST_F(MailAssistantTest, RecipientWithALineBreakAddsNoRecipient) {
    auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
    // The CR LF in the recipient must not smuggle in a Bcc header. The address is refused with
    // code 25 and sendmail never runs.
    MailAssistant(4, "", "du@example.org\r\nBcc: spion@example.org", "Messung", Lines);
    const QByteArray input = StandIns.SendmailInput();
    EXPECT_FALSE(input.contains("\nBcc:")) << input.constData();
    EXPECT_FALSE(input.startsWith("Bcc:"));
    // The address is refused as it stands.
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Text, QStringLiteral("Error sending mail (25)."));
    EXPECT_FALSE(StandIns.Ran("sendmail"));
}

TEST_F(MailAssistantTest, EditsEndTwentyPixelsBeforeThePanelEdge) {
    TFormMail f;
    // The form opens at 500x400 with a 111 px top panel.
    EXPECT_EQ(f.size(), QSize(500, 400));
    EXPECT_EQ(f.Panel1->height(), 111);
    f.show();
    for (int w : {500, 760, 420}) {
        SCOPED_TRACE(w);
        f.resize(w, 400);
        EXPECT_TRUE(testutil::WaitFor([&] { return f.Panel1->width() == w; }));
        for (QLineEdit* e : {f.EditZiel, f.EditBetreff})
            EXPECT_EQ(e->x() + e->width(), w - 20);
    }
}

namespace {
// Text-cell writer that ignores position and font and appends each cell's text as its own line.
// The mailed body is then just the texts in order, not a laid-out grid.
struct CellLines : TTextCellWriter {
    void WriteTextCell(TReportEngine& R, int, const QString& Text, double, double, double) override {
        R.TextLines() << Text;
    }
};
} // namespace

TEST_F(MailAssistantTest, ReportWithModeFourIsMailedWithoutAWindow) {
    TFormPrint form;
    // Points the global FormPrint at this local form for the scope of the test.
    const testutil::FormVariable print(FormPrint, &form);
    CellLines cells;
    form.Engine.SetTextCellWriter(&cells);
    form.SetMailAssistant(MailAssistant);
    auto modal = RefuseModal();
    ResetReport();
    // The EM commands become the From, To and Subject lines even when they come after the page
    // break, and the two T+ texts form the body.
    for (const char* l :
         {"EMAM4", "EMDAdu@example.org", "T+Hallo", "PG", "EMSAich@example.org", "EMSUBericht", "T+Welt"})
        AddPrintCommand(QLatin1String(l));
    ShowReport();
    EXPECT_EQ(StandIns.SendmailInput(), "From: ich@example.org\nTo: du@example.org\nSubject: Bericht\n" +
                                            MimeHeaders + "Hallo\nWelt\n");
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(modal->Seen);
    // The writer is detached because cells is destroyed before form, so the engine must not keep a
    // pointer to it.
    form.Engine.SetTextCellWriter(nullptr);
}

TEST_F(MailAssistantTest, MailBodyKeepsTheTextGridFromItsFirstLine) {
    // The body that sendmail receives is the grid as it is: with the top margin of
    // 10 mm page 0's first text line is grid line 2, page 1's line 72.
    TFormPrint form;
    const testutil::FormVariable print(FormPrint, &form);
    form.SetMailAssistant(MailAssistant);
    auto modal = RefuseModal();
    ResetReport();
    for (const char* l : {"EMAM4", "EMDAdu@example.org", "T+Hello", "T+x", "PG", "T+zwei"})
        AddPrintCommand(QLatin1String(l));
    ShowReport();
    QByteArray body;
    for (int line = 0; line <= 72; ++line)
        body += (line == 2 ? "    Hello  x" : line == 72 ? "    zwei" : "") + QByteArray("\n");
    EXPECT_EQ(StandIns.SendmailInput(), "To: du@example.org\n" + MimeHeaders + body);
    EXPECT_FALSE(modal->Seen);
}

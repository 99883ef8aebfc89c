// The report window's save and load buttons: the file dialog, the file written, the
// report shown after loading with its mail button, and the error boxes.
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/Report.h"
#include "acquisition/reports/ReportFile.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Fixture giving each test its own report window, installed as the global FormPrint, plus a
// temporary folder for the files that the save and load buttons write and read.
class ReportFileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = new TFormPrint(nullptr);
        FormPrint = Form;
        // Mailing is replaced by a counter, so the load test can check that MailCalls stays 0.
        Form->SetMailAssistant(
            [this](int, const QString&, const QString&, const QString&, const QStringList&) { ++MailCalls; });
    }
    // The global is cleared before the window is deleted, so it never points at a deleted window.
    void TearDown() override {
        FormPrint = nullptr;
        delete Form;
    }
    // Resets the shared report and refills it with the given command lines; each test then calls
    // ShowReport to put it in the window.
    void Report(const QStringList& lines) {
        ResetReport();
        for (const QString& l : lines)
            AddPrintCommand(l);
    }
    // Answers the next file dialog with `path`, noting its filters and default suffix;
    // `then` runs once the dialog is closed.
    std::shared_ptr<testutil::ModalAnswer> AnswerFileDialog(const QString& path,
                                                            std::function<void()> then = {}) {
        return testutil::AnswerFileDialog(
            path,
            [this](QFileDialog* d) {
                // Captured while the dialog is still open, so the test can check them after the
                // click returns.
                Filters = d->nameFilters();
                Suffix = d->defaultSuffix();
            },
            then);
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }

    TFormPrint* Form = nullptr;
    int MailCalls = 0;
    QStringList Filters;
    QString Suffix;
    QTemporaryDir Dir;
};

} // namespace

TEST_F(ReportFileWindowTest, SaveWritesTheReportUnderTheNameWithItsSuffix) {
    Report({"T+Seite eins", "PG", "T+Seite zwei"});
    ShowReport();
    // Only the file dialog is answered, so a confirmation box for this existing file would go
    // unanswered; the check below that the bytes equal the report shows it was overwritten.
    testutil::WriteAll(Path("bericht.pmt"), "alt\r\n"); // replaced without asking
    // The name is given without a suffix; the dialog's default suffix "pmt" turns it into
    // bericht.pmt.
    auto dlg = AnswerFileDialog(Path("bericht"));
    Form->BtSave->click();
    ASSERT_TRUE(dlg->Seen);
    EXPECT_EQ(Filters, (QStringList{"Druckdateien (*.pmt)", "Alle Dateien (*)"}));
    EXPECT_EQ(Suffix, QStringLiteral("pmt"));
    EXPECT_EQ(testutil::ReadAll(Path("bericht.pmt")), ReportFileBytes(Form->Engine));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Cancel writes nothing.
    auto cancel = testutil::AnswerNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // The second save rejects the dialog, and the folder afterwards still holds only bericht.pmt.
    Form->BtSave->click();
    ASSERT_TRUE(cancel->Seen);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"bericht.pmt"});
}

TEST_F(ReportFileWindowTest, LoadShowsTheReportAndItsMailButton) {
    // The loaded files have no ORL line, so the checked portrait button shows that the orientation
    // came from the file and not from this report.
    Report({"ORL", "T+a"}); // the window shows a landscape report before
    ShowReport();
    Form->close();
    struct Case {
        const char* ModeLine;
        bool Button;
    };
    // The mail button is expected only for modes 1 and 4; mode 0 and a file without a mode line
    // hide it.
    for (const Case& c : {Case{"EMAM0", false}, Case{"EMAM1", true}, Case{"EMAM4", true}, Case{"", false}}) {
        SCOPED_TRACE(c.ModeLine);
        // Two PG lines give two pages, hence "1/2" in the page field.
        testutil::WriteAll(Path("mail.pmt"), "H+\r\nH-\r\nS+\r\nS-\r\nF+\r\nF-\r\nEMDAdu@example.org\r\n" +
                                                 QByteArray(c.ModeLine) +
                                                 "\r\nT+eins\r\nPG\r\nT+zwei\r\nPG\r\n");
        auto dlg = AnswerFileDialog(Path("mail.pmt"));
        Form->BtLoad->click();
        ASSERT_TRUE(dlg->Seen);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("AUSGABE"));
        EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("1/2"));
        EXPECT_TRUE(Form->BtPortrait->isChecked());
        EXPECT_EQ(Form->BtEmail->isVisible(), c.Button);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Loading never mails, whatever the mode.
    EXPECT_EQ(MailCalls, 0);
}

TEST_F(ReportFileWindowTest, FailuresAreShownAfterTheCursorIsBack) {
    Report({"T+a"});
    ShowReport();
    // A plain file named datei, so datei/bericht.pmt has a file where a folder should be.
    testutil::WriteAll(Path("datei"), "kein Ordner");
    bool cursorBack = false;
    auto box = [&] {
        return testutil::AnswerNextModal([&](QWidget* w) {
            // Read inside the callback: the wait cursor must already be gone when the box appears.
            cursorBack = QApplication::overrideCursor() == nullptr;
            qobject_cast<QDialog*>(w)->accept();
        });
    };

    // A folder that is a file: the save cannot even begin.
    std::shared_ptr<testutil::ModalAnswer> saveBox;
    // The box watcher starts only once the file dialog has closed, so it catches the error box and
    // not the file dialog.
    auto dlg = AnswerFileDialog(Path("datei/bericht.pmt"), [&] { saveBox = box(); });
    Form->BtSave->click();
    ASSERT_TRUE(dlg->Seen);
    ASSERT_TRUE(saveBox && saveBox->Seen);
    EXPECT_EQ(saveBox->Title, QStringLiteral("Fehler"));
    EXPECT_TRUE(
        saveBox->Text.startsWith(QStringLiteral("Fehler beim Speichern von \"") + Path("datei/bericht.pmt")))
        << saveBox->Text.toStdString();
    EXPECT_TRUE(cursorBack);

    // A file that is not there: the window still shows the (empty) report.
    Form->close();
    cursorBack = false;
    auto loadBox = box();
    // Called directly, without the file dialog.
    Form->LoadPrintImage(Path("fehlt.pmt"));
    ASSERT_TRUE(loadBox->Seen);
    EXPECT_TRUE(loadBox->Text.startsWith(QStringLiteral("Fehler beim Laden von \"")))
        << loadBox->Text.toStdString();
    EXPECT_TRUE(cursorBack);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("1/1"));
    EXPECT_EQ(Form->Engine.Page(0), (QStringList{"TD    ", "ZE010   Arial"}));
}

namespace {

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 StatusBytes(const char* key) {
    // Returns the first number after "key:" times 1024, since the kernel gives these in kB;
    // "VmRSS:   2048 kB" gives 2097152, and a missing key gives -1.
    const QList<QByteArray> lines = testutil::ReadAll(QStringLiteral("/proc/self/status")).split('\n');
    for (const QByteArray& l : lines)
        if (l.startsWith(QByteArray(key) + ':'))
            return l.mid(qsizetype(qstrlen(key)) + 1).trimmed().split(' ')[0].toLongLong() * 1024;
    return -1;
}

} // namespace

TEST_F(ReportFileWindowTest, AHugeFileOfShortLinesIsRefusedAndTheReportStays) {
    Report({"TIVorher", "T+eins", "PG", "T+zwei"});
    ShowReport();
    const QByteArray before = ReportFileBytes(Form->Engine);

    // 100 MB of lines that are no command, written in pieces so that the test itself
    // holds none of it.
    const QString file = Path("gross.txt");
    // 100 MiB is 104857600 bytes; each block is 3 × 262144 = 786432 bytes, so the loop writes 134
    // blocks, 105381888 bytes in all.
    constexpr qint64 size = 100 << 20;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block = QByteArray("x\r\n").repeated(1 << 18);
        for (qint64 written = 0; written < size; written += block.size())
            ASSERT_EQ(f.write(block), block.size());
    }
    // From here the peak of the process is what loading takes.
    {
        // Writing "5" resets the peak resident size VmHWM to the current one, so the peak read
        // afterwards measures only the load.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
    }
    const qint64 rss = StatusBytes("VmRSS");
    ASSERT_GT(rss, 0);

    auto box = testutil::AnswerNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
    Form->LoadPrintImage(file);
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Title, QStringLiteral("Fehler"));
    EXPECT_EQ(box->Text, QStringLiteral("Fehler beim Laden von \"") + file + QStringLiteral("\": ") +
                             qt_error_string(EFBIG));
    // The load may raise the peak by less than three times the file size above the resident size
    // measured before it.
    EXPECT_LT(StatusBytes("VmHWM") - rss, 3 * size);

    // After the refusal the report, the title taken from its TI line and the page count are
    // unchanged.
    EXPECT_EQ(ReportFileBytes(Form->Engine), before);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Ausgabe - Vorher"));
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("1/2"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The report window on the offscreen platform: page display and navigation, zoom,
// keyboard and mouse, the mail button's cases, and printing into real PDF files.
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/Report.h"
#include "acquisition/reports/ReportHooks.h"
#include "platform/UserRegistry.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Returns the tool's standard output; a run not finished within 20 s yields an empty string, so
// checks that parse it fail instead of hanging.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Reads pdfinfo's Pages line; -1 means no such line, for example when the tool or the file is
// missing.
int pdfPages(const QString& file) {
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageText(const QString& file, int page) {
    const QString n = QString::number(page);
    // -f and -l give the same page, so only that page's text is written to standard output, named
    // by the last argument.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), n, QStringLiteral("-l"), n, file, QStringLiteral("-")});
}

// Share of dark pixels of one page rendered by pdftoppm at 20 dpi.
double pdfInk(const QString& file, int page, const QString& dir) {
    const QString n = QString::number(page);
    const QString base = dir + QStringLiteral("/ink");
    // -singlefile makes pdftoppm write the one page as base.pgm without a page number, the name
    // read back below.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), n, QStringLiteral("-l"), n, file, base});
    QImage img(base + QStringLiteral(".pgm"));
    // -1 marks a page that could not be rendered, so a check for ink above zero fails.
    if (img.isNull()) return -1;
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++dark;
    // Pixels with a grey value under 128 count as dark; for example 50 dark pixels in a 100 x 200
    // image give 0.0025.
    return double(dark) / (img.width() * img.height());
}

class FormPrintTest : public ::testing::Test {
protected:
    // The report functions work on the global FormPrint, so each test's window is set there;
    // TearDown clears the global before deleting the window.
    void SetUp() override {
        Form = new TFormPrint(nullptr);
        FormPrint = Form;
    }
    void TearDown() override {
        FormPrint = nullptr;
        delete Form;
    }
    // Starts a fresh report, then adds each line as a print command in the given order.
    void Report(const QStringList& lines) {
        ResetReport();
        for (const QString& l : lines)
            AddPrintCommand(l);
    }
    QString Pdf(const QString& name) const { return Dir.path() + u'/' + name; }

    TFormPrint* Form = nullptr;
    QTemporaryDir Dir;
};

TEST_F(FormPrintTest, ToolBarOrderAndHints) {
    QStringList order;
    // BtAbbruch is left out of the order because it stays hidden until a print runs.
    for (QWidget* w : Form->SpeedBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != Form->BtAbbruch) order << w->objectName();
    EXPECT_EQ(order,
              (QStringList{"Btclose", "ButtonSeitezur", "EditSeite", "ButtonSeiteVor", "BtZoom60", "btZoom80",
                           "btZoom100", "btzoom120", "BtPortrait", "BtLandscape", "ButtonPrint",
                           "BtDruckAlle", "BtSetup", "Label1", "EditKopien", "BtSave", "BtLoad", "BtEmail"}));
    EXPECT_EQ(Form->ButtonPrint->toolTip(), QStringLiteral("Diese Seite drucken"));
    EXPECT_EQ(Form->btZoom100->toolTip(), QStringLiteral("Normale Größe"));
    // The close and mail buttons carry their hints without showing them.
    EXPECT_TRUE(Form->Btclose->toolTip().isEmpty());
    EXPECT_EQ(Form->Btclose->property("Hint").toString(), QStringLiteral("Fenster schließen"));
    EXPECT_EQ(Form->BtEmail->property("Hint").toString(), QStringLiteral("Report als Email"));
    EXPECT_EQ(Form->BtAbbruch->text(), QStringLiteral("Abbruch"));
    EXPECT_TRUE(Form->BtAbbruch->isHidden());
    EXPECT_EQ(Form->EditKopien->minimum(), 1);
    EXPECT_EQ(Form->EditKopien->maximum(), 99);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(FormPrintTest, OnePageReportShowsPageOneOfOne) {
    // The TI line gives the window its title; a T+ line adds text.
    Report({"TIMessung 1", "T+Hallo"});
    ShowReport();
    ASSERT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Ausgabe - Messung 1"));
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("1/1"));
    EXPECT_FALSE(Form->ButtonSeitezur->isEnabled());
    EXPECT_FALSE(Form->ButtonSeiteVor->isEnabled());
}

TEST_F(FormPrintTest, NavigationThroughThreePages) {
    // Each PG line starts a new page, so these five lines make three pages.
    Report({"T+a", "PG", "T+b", "PG", "T+c"});
    ShowReport();
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("1/3"));
    EXPECT_FALSE(Form->ButtonSeitezur->isEnabled());
    EXPECT_TRUE(Form->ButtonSeiteVor->isEnabled());
    Form->ButtonSeiteVor->click();
    Form->ButtonSeiteVor->click();
    // The field counts pages from 1 and the engine from 0: 3/3 is page index 2.
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("3/3"));
    EXPECT_EQ(Form->Engine.CurrentPage(), 2);
    EXPECT_FALSE(Form->ButtonSeiteVor->isEnabled());
    Form->ButtonSeitezur->click();
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("2/3"));
    // A new report on the open window starts at its first page again.
    ShowReport();
    EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("1/3"));
}

TEST_F(FormPrintTest, PageInputClampsTheAnswer) {
    Report({"T+a", "PG", "T+b", "PG", "T+c"});
    ShowReport();
    struct Case {
        const char* Answer;
        int Page;
    };
    // Each answer is a page from 1, clamped to 1..3: 2 gives index 1, 99 gives index 2, and 0, -4
    // or text that is no number give index 0.
    for (const Case& c :
         {Case{"2", 1}, Case{"0", 0}, Case{"3", 2}, Case{"-4", 0}, Case{"99", 2}, Case{"abc", 0}}) {
        SCOPED_TRACE(c.Answer);
        QString initial;
        auto seen = testutil::AnswerNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            // The dialog opens with the current page, counted from 1.
            initial = dlg->textValue();
            dlg->setTextValue(QLatin1String(c.Answer));
            dlg->accept();
        });
        const int before = Form->Engine.CurrentPage();
        QTest::mouseClick(Form->EditSeite, Qt::LeftButton);
        ASSERT_TRUE(seen->Seen);
        EXPECT_EQ(seen->Title, QStringLiteral("Neue Seite wählen"));
        EXPECT_TRUE(seen->Text.contains(QStringLiteral("Seite (max 3)"))) << seen->Text.toStdString();
        EXPECT_EQ(initial, QString::number(before + 1));
        EXPECT_EQ(Form->Engine.CurrentPage(), c.Page);
        EXPECT_EQ(Form->EditSeite->text(), QStringLiteral("%1/3").arg(c.Page + 1));
    }
    // A cancelled dialog leaves the page as it was, even with a valid number typed in.
    auto cancelled = testutil::AnswerNextModal([](QWidget* w) {
        qobject_cast<QInputDialog*>(w)->setTextValue(QStringLiteral("3"));
        qobject_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(Form->EditSeite, Qt::LeftButton);
    EXPECT_TRUE(cancelled->Seen);
    EXPECT_EQ(Form->Engine.CurrentPage(), 0);
}

TEST_F(FormPrintTest, ZoomAndOrientationSizeThePageImage) {
    Report({"T+a"});
    ShowReport();
    // The expected pixel sizes hold only at 96 logical dpi.
    ASSERT_EQ(Form->Image1->logicalDpiX(), 96);
    // The preview starts at zoom 80.
    EXPECT_EQ(Form->Image1->size(), QSize(641, 904));
    struct Case {
        QToolButton* Button;
        int Zoom;
        QSize Size;
    };
    // Zoom 80 comes last, so the centring check below sees the starting size again.
    for (const Case& c : {Case{Form->BtZoom60, 60, {482, 680}}, Case{Form->btZoom100, 100, {800, 1129}},
                          Case{Form->btzoom120, 120, {958, 1353}}, Case{Form->btZoom80, 80, {641, 904}}}) {
        QTest::mouseClick(c.Button, Qt::LeftButton);
        EXPECT_EQ(Form->Engine.Zoom(), c.Zoom);
        EXPECT_EQ(Form->Image1->size(), c.Size);
        // The four zoom buttons act as one group: only the one clicked stays checked.
        for (QToolButton* b : {Form->BtZoom60, Form->btZoom80, Form->btZoom100, Form->btzoom120})
            EXPECT_EQ(b->isChecked(), b == c.Button) << b->objectName().toStdString();
    }
    // The page image stands centred in the window.
    EXPECT_EQ(Form->Image1->x(), (Form->width() - 641) / 2);
    const QStringList page0 = Form->Engine.Page(0);
    // Landscape swaps the image's width and height at the same zoom.
    QTest::mouseClick(Form->BtLandscape, Qt::LeftButton);
    EXPECT_TRUE(Form->BtLandscape->isChecked());
    EXPECT_FALSE(Form->BtPortrait->isChecked());
    EXPECT_EQ(Form->Image1->size(), QSize(904, 641));
    // Drawn in landscape, not stored again.
    Form->Image1->grab();
    EXPECT_EQ(Form->Engine.PageHeight(), 210);
    EXPECT_EQ(Form->Engine.Page(0), page0);
    QTest::mouseClick(Form->BtPortrait, Qt::LeftButton);
    EXPECT_EQ(Form->Image1->size(), QSize(641, 904));
}

TEST_F(FormPrintTest, OrientationLineAndResetPressTheButtons) {
    // The ORL line checks the landscape button as soon as it is added, before the report is shown.
    Report({"ORL", "T+a"});
    EXPECT_TRUE(Form->BtLandscape->isChecked());
    ShowReport();
    EXPECT_EQ(Form->Image1->size(), QSize(904, 641));
    Form->EditKopien->setValue(5);
    // ResetReport puts orientation, copies and title back to their starting values.
    ResetReport();
    EXPECT_TRUE(Form->BtPortrait->isChecked());
    EXPECT_EQ(Form->EditKopien->value(), 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("AUSGABE"));
}

TEST_F(FormPrintTest, PreviewShowsTheSheetAndThePage) {
    Report({"LH050"});
    ShowReport();
    // grab paints the page, which fills the preview image read below.
    Form->Image1->grab();
    const QImage& img = Form->PreviewImage();
    ASSERT_EQ(img.size(), QSize(641, 904));
    // The line from 10 mm to 60 mm lies on pixel row 31, from column 31 to 182.
    EXPECT_EQ(img.pixelColor(100, 31), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(100, 33), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(190, 31), QColor(Qt::white));
    // Frame and shadow of the sheet.
    EXPECT_EQ(img.pixelColor(0, 300), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(639, 300), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(300, 902), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(300, 300), QColor(Qt::white));
}

TEST_F(FormPrintTest, EnterClosesTheWindowOtherKeysDoNot) {
    Report({"T+a"});
    ShowReport();
    // Neither a letter in the copies field nor Escape closes the window.
    QTest::keyClick(Form->EditKopien, Qt::Key_A);
    QTest::keyClick(Form, Qt::Key_Escape);
    EXPECT_TRUE(Form->isVisible());
    // Return in the copies field closes it, and so does Enter on the keypad below.
    QTest::keyClick(Form->EditKopien, Qt::Key_Return);
    EXPECT_FALSE(Form->isVisible());
    ShowReport();
    QTest::keyClick(Form, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(Form->isVisible());
    // The report stays after closing, and the window's place is kept for the next run.
    EXPECT_EQ(Form->Engine.Page(0).last(), QStringLiteral("T+a"));
    // Closing stores the window's width in the user registry.
    EXPECT_EQ(UserRegistry(QStringLiteral("RUSKA\\Print")).ReadString(QStringLiteral("Width")),
              QStringLiteral("804"));
}

TEST_F(FormPrintTest, MouseCentresThePressedPoint) {
    Report({"T+a"});
    ShowReport();
    // At zoom 120 the page is larger than the scroll box, so the vertical bar has room to move.
    QTest::mouseClick(Form->btzoom120, Qt::LeftButton);
    QScrollBar* h = Form->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = Form->ScrollBox1->verticalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    // A left click scrolls the pressed point to the middle of the scroll box, clamped to the bar's
    // range horizontally; with a 400-wide box the horizontal value is 600 - 200 = 400 unless the
    // maximum is lower.
    QTest::mouseClick(Form->Image1, Qt::LeftButton, {}, QPoint(600, 700));
    EXPECT_EQ(h->value(), std::clamp(600 - Form->ScrollBox1->width() / 2, 0, h->maximum()));
    EXPECT_EQ(v->value(), 700 - Form->ScrollBox1->height() / 2);
    // A right click does not scroll.
    QTest::mouseClick(Form->Image1, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(v->value(), 700 - Form->ScrollBox1->height() / 2);
}

TEST_F(FormPrintTest, MailModesDecideButtonAndPreview) {
    Report({"T+a"});
    ShowReport();
    EXPECT_TRUE(Form->isVisible());
    // Without a mail mode the mail button stays hidden.
    EXPECT_TRUE(Form->BtEmail->isHidden());
    Form->close();

    // Mode 1 with a valid recipient shows the window together with the mail button.
    Report({"EMAM1", "EMDAjemand@example.org", "T+a"});
    ShowReport();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Form->BtEmail->isHidden());
    Form->close();

    // Modes 2 to 4 check the recipient before anything is shown; niemand is refused with an error
    // box and the window stays hidden.
    for (const char* mode : {"EMAM2", "EMAM3", "EMAM4"}) {
        SCOPED_TRACE(mode);
        Report({QLatin1String(mode), "EMDAniemand", "T+a"});
        auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
        ShowReport();
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Text, QStringLiteral("Keine gültige Email-Adresse (niemand)"));
        EXPECT_FALSE(Form->isVisible());
    }
}

// Mode 2 with a valid address but no mail assistant set reports an error and does not show the
// window.
TEST_F(FormPrintTest, MailingWithoutAMailLayerSaysSo) {
    Report({"EMAM2", "EMDAjemand@example.org", "T+a"});
    auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
    ShowReport();
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Title, QStringLiteral("Fehler"));
    EXPECT_TRUE(box->Text.contains(QStringLiteral("nicht verfügbar")));
    EXPECT_FALSE(Form->isVisible());
}

// A stand-in for the mail text rendering: one grid line per text cell.
struct CellLines : TTextCellWriter {
    // Writes page index and text for each cell, so the lines handed to the assistant show which
    // page each came from.
    void WriteTextCell(TReportEngine& R, int, const QString& Text, double, double, double) override {
        R.TextLines() << QStringLiteral("%1:%2").arg(R.CurrentPage()).arg(Text);
    }
};

TEST_F(FormPrintTest, MailModeTwoRendersEveryPageAsTextAndHandsItOver) {
    CellLines cells;
    Form->Engine.SetTextCellWriter(&cells);
    QStringList got;
    int calls = 0;
    // The assistant runs after the engine has left the mail-text target, as checked inside it.
    Form->SetMailAssistant([&](int Mode, const QString& Sender, const QString& Recipient,
                               const QString& Subject, const QStringList& Lines) {
        ++calls;
        got = QStringList{QString::number(Mode), Sender, Recipient, Subject} + Lines;
        EXPECT_FALSE(Form->Engine.Target() == TOutputTarget::MailText);
    });
    Report(
        {"EMAM2", "EMDAjemand@example.org", "T+eins", "PG", "EMSAich@example.org", "EMSUMessung", "T+zwei"});
    ShowReport();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got,
              (QStringList{"2", "ich@example.org", "jemand@example.org", "Messung", "0:eins", "1:zwei"}));
    // Mode 2 hands the text over without showing the window, and the engine is back on page index
    // 0 afterwards.
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->Engine.CurrentPage(), 0);
    EXPECT_TRUE(Form->BtAbbruch->isHidden());
    Form->Engine.SetTextCellWriter(nullptr);
}

TEST_F(FormPrintTest, PrintingAllPagesMakesOneJobPerCopy) {
    // Three pages; the LH line on the third draws a line, which the ink check below finds.
    Report({"TIDruckprobe", "ZE012   Arial", "T+Seite eins", "PG", "T+Seite zwei", "PG", "T+Seite drei",
            "LH100"});
    ShowReport();
    // The preview moves to page index 1, to check that it returns there after printing.
    Form->ButtonSeiteVor->click();
    Form->Printer().setOutputFileName(Pdf(QStringLiteral("alle.pdf")));
    Form->EditKopien->setValue(2);
    // Two copies print the whole report twice: the first into the given file, the second into the
    // same name with _2, and no third file is made.
    Form->BtDruckAlle->click();
    EXPECT_EQ(pdfPages(Pdf(QStringLiteral("alle.pdf"))), 3);
    EXPECT_EQ(pdfPages(Pdf(QStringLiteral("alle_2.pdf"))), 3);
    EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("alle_3.pdf"))));
    for (const QString& f : {Pdf(QStringLiteral("alle.pdf")), Pdf(QStringLiteral("alle_2.pdf"))}) {
        EXPECT_TRUE(pdfPageText(f, 1).contains(QStringLiteral("Seite eins")));
        EXPECT_TRUE(pdfPageText(f, 3).contains(QStringLiteral("Seite drei")));
        EXPECT_FALSE(pdfPageText(f, 3).contains(QStringLiteral("Seite zwei")));
    }
    // The TI title appears in the PDF's document information.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {Pdf(QStringLiteral("alle.pdf"))})
                    .contains(QStringLiteral("Druckprobe")));
    EXPECT_GT(pdfInk(Pdf(QStringLiteral("alle.pdf")), 3, Dir.path()), 0.0);
    // The printer's file name is kept for the next print; the preview is back on its page.
    EXPECT_EQ(Form->Printer().outputFileName(), Pdf(QStringLiteral("alle.pdf")));
    EXPECT_EQ(Form->Engine.CurrentPage(), 1);
    EXPECT_FALSE(Form->Engine.Target() == TOutputTarget::Printer);
    EXPECT_TRUE(Form->BtAbbruch->isHidden());
}

TEST_F(FormPrintTest, PrintingTheCurrentPageInLandscape) {
    Report({"T+Seite eins", "PG", "T+Seite zwei"});
    ShowReport();
    // Page index 1 is current, so only Seite zwei is printed.
    Form->ButtonSeiteVor->click();
    QTest::mouseClick(Form->BtLandscape, Qt::LeftButton);
    Form->Printer().setOutputFileName(Pdf(QStringLiteral("seite.pdf")));
    Form->ButtonPrint->click();
    const QString f = Pdf(QStringLiteral("seite.pdf"));
    EXPECT_EQ(pdfPages(f), 1);
    EXPECT_TRUE(pdfPageText(f, 1).contains(QStringLiteral("Seite zwei")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(run("pdfinfo", {f}));
    ASSERT_TRUE(m.hasMatch());
    // Printing in landscape gives a page wider than it is high.
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// Clicks while page 1 is drawn: the zoom button must not act during the loop, the
// abort button must.
struct ClickWhilePrinting : TReportGraphics {
    // The window whose buttons are clicked from inside the drawing hook.
    TFormPrint* Form;
    void DrawPicture(TReportEngine&, TReportCanvas*, double, const QString&, double, double, double,
                     double) override {}
    void DrawBarcode(TReportEngine& R, TReportCanvas*, double, const QString&) override {
        // Acts only while page index 1 is drawn for the printer, not while the preview is drawn.
        if (R.CurrentPage() != 1 || R.Target() != TOutputTarget::Printer) return;
        QTest::mouseClick(Form->btZoom100, Qt::LeftButton);
        QTest::keyClick(Form->EditKopien, Qt::Key_Return);
        QTest::mouseClick(Form->BtAbbruch, Qt::LeftButton);
    }
};

TEST_F(FormPrintTest, AbortStopsBeforeTheNextPageAndOtherInputWaits) {
    ClickWhilePrinting clicker;
    clicker.Form = Form;
    Form->Engine.SetGraphics(&clicker);
    Report({"T+Seite eins", "BC1", "PG", "T+Seite zwei", "BC2", "PG", "T+Seite drei", "BC3"});
    ShowReport();
    Form->Printer().setOutputFileName(Pdf(QStringLiteral("abbruch.pdf")));
    // The abort clicked while page index 1 is drawn ends the job after that page: the file holds
    // two of three pages and no second file is made.
    Form->PrintPages(true, 2);
    EXPECT_TRUE(Form->FAbortRequested);
    EXPECT_EQ(pdfPages(Pdf(QStringLiteral("abbruch.pdf"))), 2);
    EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("abbruch_2.pdf"))));
    // The zoom click and the Return given inside the loop had no effect: zoom stays 80 and the
    // window stays open.
    EXPECT_EQ(Form->Engine.Zoom(), 80);
    EXPECT_TRUE(Form->btZoom80->isChecked());
    EXPECT_TRUE(Form->isVisible());
    // After the loop the window takes input again.
    QTest::mouseClick(Form->btZoom100, Qt::LeftButton);
    EXPECT_EQ(Form->Engine.Zoom(), 100);
    Form->Engine.SetGraphics(nullptr);
}

TEST_F(FormPrintTest, AFailedPrintLeavesAPrinterThatPrintsToPdfAfterTheSetup) {
    // No printer and no file (as on a machine without printers), and a file that cannot
    // be created: the job does not start; afterwards "Drucker Setup" chooses a PDF file
    // and the next print writes it.
    const QString refused = Pdf(QStringLiteral("no-such-folder/x.pdf"));
    // An empty file name and a file in a folder that does not exist both keep the job from
    // starting.
    for (const QString& first : {QString(), refused}) {
        SCOPED_TRACE(first.toStdString());
        Report({"T+Nach dem Fehler"});
        ShowReport();
        Form->Printer().setOutputFormat(QPrinter::PdfFormat);
        Form->Printer().setOutputFileName(first);
        auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
        Form->ButtonPrint->click();
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Text, QStringLiteral("Der Druckauftrag konnte nicht gestartet werden.\n"
                                            "Bitte unter \"Drucker Setup\" einen Drucker wählen."));
        // After the failure the engine is back on the preview and the abort button is hidden
        // again.
        EXPECT_EQ(Form->Engine.Target(), TOutputTarget::Preview);
        EXPECT_TRUE(Form->BtAbbruch->isHidden());

        // Each round prints to its own file, after-1 or after-2.
        const QString file = Pdf(QStringLiteral("after-%1.pdf").arg(first.isEmpty() ? 1 : 2));
        auto setup = testutil::AnswerNextModal([&file](QWidget* w) {
            auto* dlg = qobject_cast<QPrintDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            // What choosing "print to a PDF file" in the dialog sets.
            dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg->printer()->setOutputFileName(file);
            // The dialog is rejected, yet the file name set on its printer is kept, as the check
            // below expects.
            dlg->reject();
        });
        Form->BtSetup->click();
        ASSERT_TRUE(setup->Seen);
        EXPECT_EQ(Form->Printer().outputFileName(), file);
        auto noBox = testutil::ClickInNextModal(QStringLiteral("OK"));
        Form->ButtonPrint->click();
        // This time no box opens; CancelModalAnswers drops the unused answer so it cannot catch a
        // later box.
        EXPECT_FALSE(noBox->Seen) << noBox->Text.toStdString();
        testutil::CancelModalAnswers();
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(pdfPages(file), 1);
        EXPECT_TRUE(pdfPageText(file, 1).contains(QStringLiteral("Nach dem Fehler")));
    }
}

TEST_F(FormPrintTest, PrinterSetupDialogThenNewPreviewSize) {
    Report({"T+a"});
    ShowReport();
    // Zoom is set on the engine directly; the preview has that zoom's size once the setup dialog
    // has closed.
    Form->Engine.SetZoom(100);
    auto dlg = testutil::AnswerNextModal([](QWidget* w) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(w), nullptr);
        qobject_cast<QDialog*>(w)->reject();
    });
    Form->BtSetup->click();
    EXPECT_TRUE(dlg->Seen);
    EXPECT_EQ(Form->Image1->size(), QSize(800, 1129));
}

// The report window exists from the start-up on; a window made on demand would lack the
// mail layer, so a producer called without it is stopped at once.
TEST(ReportInterfaceDeathTest, ProducerCallsWithoutTheWindowAreAFault) {
    // The threadsafe style runs each death statement in a fresh run of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Outside the fixture no report window exists.
    ASSERT_EQ(FormPrint, nullptr);
    // Each producer call ends the process with this message instead of making a window.
    EXPECT_DEATH(ResetReport(), "before the report window exists");
    EXPECT_DEATH(AddPrintCommand(QStringLiteral("T+a")), "before the report window exists");
    EXPECT_DEATH(ShowReport(), "before the report window exists");
    EXPECT_EQ(FormPrint, nullptr);
}

} // namespace

// A box that opens while pages are drawn (an error of another window) must stay
// answerable by the user, or the program would hang in it.
struct BoxWhilePrinting : TReportGraphics {
    // Returned makes the hook open its box only once; ClickLost records that the OK click did not
    // close the box.
    bool Returned = false;
    bool ClickLost = false;
    std::shared_ptr<testutil::ModalAnswer> Answer;
    void DrawPicture(TReportEngine&, TReportCanvas*, double, const QString&, double, double, double,
                     double) override {}
    void DrawBarcode(TReportEngine& R, TReportCanvas*, double, const QString&) override {
        // Only on the first page's printer pass.
        if (R.CurrentPage() != 0 || R.Target() != TOutputTarget::Printer || Returned) return;
        Answer = testutil::AnswerNextModal([this](QWidget* box) {
            // Clicks the box's OK button with a mouse event, as a user would, while the print loop
            // runs.
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton); // a real click
            if (box->isVisible()) { // the click was swallowed: end the box so the test can fail
                ClickLost = true;
                if (auto* d = qobject_cast<QDialog*>(box)) d->done(0);
            }
        });
        // Opens the error box from inside the drawing hook, that is, inside the print loop.
        ShowError(QStringLiteral("Fehler beim Schreiben"));
        Returned = true;
    }
};

TEST_F(FormPrintTest, ABoxOpenedDuringTheLoopCanBeAnswered) {
    BoxWhilePrinting box;
    Form->Engine.SetGraphics(&box);
    Report({"T+Seite eins", "BC1"});
    ShowReport();
    Form->Printer().setOutputFileName(Pdf(QStringLiteral("box.pdf")));
    // Printing the single page opens the box from the hook; the checks below show it was answered
    // by its click and the hook went on.
    Form->PrintPages(false, 1);
    EXPECT_TRUE(box.Returned);
    EXPECT_FALSE(box.ClickLost);
    ASSERT_TRUE(box.Answer);
    EXPECT_EQ(box.Answer->Text, QStringLiteral("Fehler beim Schreiben"));
    Form->Engine.SetGraphics(nullptr);
}

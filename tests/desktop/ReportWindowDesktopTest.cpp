// The report window and the mail form on a real desktop: the page centred in a
// maximised preview, and the whole sender readable in the mail form.
#include <gtest/gtest.h>

#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/MailAssistant.h"
#include "tests/support/Desktop.h"
#include "tests/support/TestUtil.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

namespace desk = testutil::desktop;

// The rightmost column (in the label's own pixels) where the label shows dark ink.
int RightmostInk(QLabel* label) {
    const QImage img = label->grab().toImage();
    const double dpr = img.devicePixelRatio();
    for (int x = img.width() - 1; x >= 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) return int(x / dpr);
    return -1;
}

TEST(ReportWindowDesktop, MaximisedPreviewCentresThePage) {
    ASSERT_TRUE(desk::Active());
    TFormPrint form;
    form.ResetReport();
    form.Engine.AddCommand(QStringLiteral("T+Seite in der Mitte"));
    form.ShowReport();
    ASSERT_TRUE(desk::WaitForActive(&form));
    form.showMaximized();
    auto centred = [&] {
        const int left = form.Image1->mapTo(&form, QPoint(0, 0)).x();
        return std::abs(left + form.Image1->width() / 2 - form.width() / 2) <= 1;
    };
    EXPECT_TRUE(testutil::WaitFor([&] { return form.width() > 900 && centred(); }))
        << form.width() << " wide, page at " << form.Image1->mapTo(&form, QPoint(0, 0)).x() << ", "
        << form.Image1->width() << " wide";
    desk::Screenshot(QStringLiteral("report-preview-maximised"));
    form.showNormal();
    EXPECT_TRUE(testutil::WaitFor([&] { return form.width() < 900 && centred(); }));
}

TEST(ReportWindowDesktop, MailFormShowsTheWholeSender) {
    ASSERT_TRUE(desk::Active());
    QTemporaryDir dir;
    const QString senders[] = {QStringLiteral("sender@example.org"),
                               QStringLiteral("Max Mustermann <max@example.org>")};
    int n = 0;
    for (const QString& sender : senders) {
        SCOPED_TRACE(sender.toStdString());
        // A saved report that asks for the mail form, with its sender.
        const QString file = dir.path() + QStringLiteral("/mail%1.pmt").arg(++n);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("H+\r\nH-\r\nS+\r\nS-\r\nF+\r\nF-\r\nTD    \r\nZE010   Arial\r\nEMAM1\r\n"
                "EMDAdu@example.org\r\nEMSUBericht\r\nEMSA" +
                sender.toUtf8() + "\r\nT+Hallo\r\nPG\r\n");
        f.close();

        TFormPrint form;
        // Each run's button elsewhere, so that the pointer really moves onto it.
        form.move(40 * n, 30 * n);
        form.SetMailAssistant(MailAssistant);
        form.LoadPrintImage(file);
        ASSERT_TRUE(desk::WaitForActive(&form));
        ASSERT_TRUE(form.BtEmail->isVisible());

        QString shown;
        int ink = -1, needed = 0;
        QStringList problems;
        auto seen = testutil::AnswerNextModal([&](QWidget* w) {
            auto* mail = qobject_cast<TFormMail*>(w);
            ASSERT_NE(mail, nullptr);
            EXPECT_TRUE(desk::WaitForActive(mail));
            EXPECT_TRUE(desk::WaitForFrame(mail));
            testutil::WaitFor([&] { return mail->LabelAbsender->width() > 100; });
            shown = mail->LabelAbsender->text();
            ink = RightmostInk(mail->LabelAbsender);
            needed = mail->LabelAbsender->fontMetrics().horizontalAdvance(sender);
            problems = desk::FitProblems(mail);
            desk::Screenshot(QStringLiteral("mail-form-sender%1").arg(n));
            mail->RxSpExit->click();
        });
        ASSERT_TRUE(desk::Click(form.BtEmail));
        ASSERT_TRUE(testutil::WaitFor([&] { return seen->Seen; }, 15000));
        EXPECT_EQ(shown, sender);
        // What the label shows reaches the end of the whole text, not one letter or
        // the name without its address.
        EXPECT_GE(ink, needed - 12) << "ink ends at " << ink << " of " << needed;
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace

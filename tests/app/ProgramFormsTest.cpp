// The program's forms as the start-up makes them: each global variable set, the set
// wired, and every form gone again, with its variable, when the set is freed.
#include "acquisition/app/ProgramForms.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/FormTCP.h"
#include "acquisition/forms/Report.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/InputLink.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"

#include "tests/support/MailStandIns.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <vector>

namespace {

TEST(ProgramForms, MadeWiredAndFreedWithTheirVariables) {
    QTemporaryDir prog;
    // Comport=5 in the INI file below makes the input side open port 5; the pty pair answers as
    // that port, which is why the serial link can be found active after start-up.
    testutil::PtyPair pty;
    ASSERT_TRUE(pty.StartAsCom(5));
    ASSERT_TRUE(QFile::copy(KOVIN_BIN_DIR "/Profile.ADT", prog.filePath("Profile.ADT")));
    // The copied profile file is made readable and writable for its owner, so the program can open
    // it for update whatever permissions it came with.
    QFile::setPermissions(prog.filePath("Profile.ADT"), QFile::ReadOwner | QFile::WriteOwner);
    testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=3\r\n");
    // Program paths are derived from an executable name inside the temporary folder, next to the
    // files written above, so nothing of a real installation is read or written.
    InitProgramPaths(prog.filePath("kovin"));
    ResetSettingsToInitial();
    testutil::MailStandIns mail;
    mail.Sendmail(0);

    // Each global form variable must point at the very object the set owns, not at a second copy.
    std::unique_ptr<TProgramForms> forms = CreateProgramForms();
    EXPECT_EQ(FormMain, forms->Main.get());
    EXPECT_EQ(FormDongle, forms->Dongle.get());
    EXPECT_EQ(FormGlobal, forms->Global.get());
    EXPECT_EQ(FormProfile, forms->Profile.get());
    EXPECT_EQ(FormPrint, forms->Print.get());
    EXPECT_EQ(Formlang, forms->Lang.get());
    EXPECT_EQ(FormMail, forms->Mail.get());
    EXPECT_EQ(FormProfildialog, forms->ProfileDialog.get());
    EXPECT_EQ(FormDialogs, forms->Dialogs.get());
    EXPECT_EQ(FormEingang, forms->Input.Input.get());
    EXPECT_EQ(FormTCP, forms->Input.Console.get());

    // Wired: the main window's pictures, the input side on the adapter and its port, and
    // a report that asks for mail goes out through the mail layer.
    EXPECT_FALSE(FormMain->BtOpen->icon().isNull());
    EXPECT_EQ(InputLink, forms->Input.Link.get());
    EXPECT_EQ(InputLink->Pump().Dongle(), FormDongle);
    EXPECT_TRUE(InputLink->Pump().Serial()->Active());
    ResetReport();
    for (const char* l : {"EMAM4", "EMDAdu@example.org", "T+Hallo"})
        AddPrintCommand(QLatin1String(l));
    ShowReport();
    EXPECT_TRUE(mail.SendmailInput().contains("Hallo")) << mail.SendmailInput().toStdString();
    EXPECT_FALSE(FormPrint->isVisible());

    // QPointer clears itself when its object is destroyed, so these catch a form that was merely
    // dropped from the set but never deleted.
    const std::vector<QPointer<QObject>> made{
        forms->Main.get(),    forms->Dongle.get(),      forms->Global.get(),       forms->Profile.get(),
        forms->Print.get(),   forms->Lang.get(),        forms->Mail.get(),         forms->ProfileDialog.get(),
        forms->Dialogs.get(), forms->Input.Input.get(), forms->Input.Console.get()};
    forms.reset();
    for (const QPointer<QObject>& f : made)
        EXPECT_TRUE(f.isNull());
    // The globals must be cleared as well; one left behind would point at a freed form.
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(FormDongle, nullptr);
    EXPECT_EQ(FormGlobal, nullptr);
    EXPECT_EQ(FormProfile, nullptr);
    EXPECT_EQ(FormPrint, nullptr);
    EXPECT_EQ(Formlang, nullptr);
    EXPECT_EQ(FormMail, nullptr);
    EXPECT_EQ(FormProfildialog, nullptr);
    EXPECT_EQ(FormDialogs, nullptr);
    EXPECT_EQ(FormEingang, nullptr);
    EXPECT_EQ(FormTCP, nullptr);
    // The input link is freed with the set and its variable cleared too.
    EXPECT_EQ(InputLink, nullptr);
}

} // namespace

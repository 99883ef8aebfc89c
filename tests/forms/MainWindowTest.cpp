#include "acquisition/app/ProgramForms.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/IconResources.h"
#include "acquisition/forms/KovinApplication.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "platform/IniFile.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testutil::ClickInNextModal;

namespace {

// The main window among the program's forms, as the start-up makes them.
struct MainWindow : ::testing::Test {
    QTemporaryDir prog, data;
    testutil::PtyPair pty;
    std::unique_ptr<TProgramForms> forms;
    TFormMain* main = nullptr;
    TFormEingang* input = nullptr;

    void SetUp() override {
        ASSERT_TRUE(pty.StartAsCom(5));
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ASSERT_TRUE(QFile::copy(KOVIN_BIN_DIR "/file.new", prog.filePath("file.new")));
        ASSERT_TRUE(QFile::copy(KOVIN_BIN_DIR "/Profile.ADT", prog.filePath("Profile.ADT")));
        QFile::setPermissions(prog.filePath("Profile.ADT"), QFile::ReadOwner | QFile::WriteOwner);
        testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=3\r\n");
        forms = CreateProgramForms();
        main = FormMain;
        input = FormEingang;
        ReadSettings();
        DataPath = data.path() + "/";
    }
    void TearDown() override {
        if (TableWindowOpen) delete TableWindow->parentWidget();
        forms.reset();
    }
    // Answers the table dialog with a file name.
    std::shared_ptr<testutil::ModalAnswer> choose(const QString& path) {
        return testutil::AnswerFileDialog(path);
    }
};

TEST_F(MainWindow, ComponentsAndMenu) {
    EXPECT_EQ(main->windowTitle(), "K O V I N");
    EXPECT_EQ(main->ElPanelMainTop->height(), 58);
    EXPECT_EQ(main->BtOpen->size(), QSize(80, 48));
    EXPECT_EQ(main->BtOpen->text(), "Datentabelle");
    EXPECT_EQ(main->BtOpen->toolTip(), QStringLiteral("Meßdaten Öffnen"));
    EXPECT_FALSE(main->BtOpen->icon().isNull());
    EXPECT_EQ(main->PanelAktiv->size(), QSize(98, 48));
    EXPECT_FALSE(main->FileOpenItem->isEnabled());
    QStringList captions;
    for (QAction* a : main->MnDatei->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"&Neu", QStringLiteral("Ö&ffnen"), QStringLiteral("S&chließen"),
                                     "Diagramm", "-", "Drucken", "Drucker Setup", "-", "&Beenden"}));
}

TEST_F(MainWindow, LampNeedsALinkAndFreshData) {
    ASSERT_TRUE(input->Link().Pump().Serial()->Active());
    struct Case {
        bool linked;
        int age;
        bool lit;
    } cases[] = {{true, 0, true}, {true, 9, true}, {true, 10, false}, {false, 0, false}};
    for (const Case& c : cases) {
        if (!c.linked) input->Link().LeavePort();
        TicksSinceData = c.age;
        main->Timer1Timer();
        EXPECT_EQ(main->PanelAktiv->isVisibleTo(main), c.lit) << c.age;
    }
}

TEST_F(MainWindow, NewTableIsACopyOfTheTemplateAndKeepsItsPath) {
    const QDateTime stamp = QDateTime::fromString("2021-06-01T12:00:00", Qt::ISODate);
    {
        QFile f(prog.filePath("file.new"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    EXPECT_FALSE(main->FileCloseItem->isEnabled());
    const QString path = data.filePath(QStringLiteral("Müller.dbf"));
    choose(path);
    main->BtOpenClick();
    ASSERT_TRUE(TableWindowOpen);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
    EXPECT_EQ(testutil::ReadAll(path), testutil::ReadAll(prog.filePath("file.new")));
    EXPECT_EQ(TableWindow->FFileName, path);
    EXPECT_EQ(TableWindow->FTableName, QStringLiteral("Müller.dbf"));
    EXPECT_EQ(TableWindow->FTableLevel, 4);
    main->UpdateMenuItems();
    EXPECT_TRUE(main->FileCloseItem->isEnabled());
    EXPECT_TRUE(main->WindowTileItem->isEnabled());

    // A second click brings the open table forward and asks nothing.
    auto seen = testutil::AnswerNextModal([](QWidget* w) { w->close(); }, 300);
    TFormdaten* first = TableWindow;
    main->BtOpenClick();
    testutil::Spin(350);
    EXPECT_FALSE(seen->Seen);
    EXPECT_EQ(TableWindow, first);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
}

TEST_F(MainWindow, MissingTemplateGivesErrorAndNoWindow) {
    QFile::remove(prog.filePath("file.new"));
    std::shared_ptr<testutil::ModalAnswer> box;
    testutil::AnswerFileDialog(data.filePath("neu.dbf"), [&](QFileDialog*) {
        box = ClickInNextModal("&OK"); // the error box comes after the dialog
    });
    main->BtOpenClick();
    ASSERT_TRUE(box && box->Seen);
    EXPECT_EQ(box->Text, "Vorlagedatei nicht gefunden");
    EXPECT_FALSE(TableWindowOpen);
    EXPECT_FALSE(QFileInfo::exists(data.filePath("neu.dbf")));
}

// A new table whose copy of the template fails says why, and no window opens.
TEST_F(MainWindow, TableThatCannotBeMadeGivesErrorAndNoWindow) {
    const QString chosen = data.filePath("fehlt/neu.dbf"); // a folder that does not exist
    std::shared_ptr<testutil::ModalAnswer> box;
    testutil::AnswerFileDialog(chosen, [&](QFileDialog*) { box = ClickInNextModal("&OK"); });
    main->BtOpenClick();
    ASSERT_TRUE(box && box->Seen);
    EXPECT_EQ(box->Text, "Die Datei " + chosen + " kann nicht angelegt werden.");
    EXPECT_FALSE(TableWindowOpen);
    EXPECT_TRUE(main->MdiArea->subWindowList().isEmpty());
}

TEST_F(MainWindow, NoKeepsEverythingYesClosesThePortAndWritesSettings) {
    main->show();
    QFile::remove(prog.filePath("Kovin.ini"));
    testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=3\r\n");
    const QByteArray before = testutil::ReadAll(prog.filePath("Kovin.ini"));
    auto box = ClickInNextModal("&Nein");
    EXPECT_FALSE(main->close());
    EXPECT_EQ(box->Text, "Programm beenden?");
    EXPECT_TRUE(input->Link().Pump().Serial()->Active());
    EXPECT_EQ(testutil::ReadAll(prog.filePath("Kovin.ini")), before);

    testutil::RawEnd analyser(pty.Far());
    ClickInNextModal("&Ja");
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(input->Link().Pump().Serial()->Active());
    EXPECT_TRUE(analyser.ReceiveUntil("W904\r").endsWith("W904\r"));
    IniFile ini(prog.filePath("Kovin.ini"));
    EXPECT_EQ(ini.ReadString("Tabellen", "AktivO2", ""), "20,0");
    EXPECT_EQ(ini.ReadString("Eingang", "Comport", ""), "5");
}

TEST_F(MainWindow, PortHintWhenNoPortIsChosen) {
    input->ScanComPorts(); // listed anew, nothing chosen
    auto box = ClickInNextModal("&OK");
    main->show();
    main->activateWindow();
    ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }));
    EXPECT_EQ(box->Text,
              "Bitte Stellen Sie zuerst im Menu unter Sonderfunktionen die Serielle Schnittstellen ein!");
    // Closing the hint is no new activation: it does not come again by itself.
    auto again = ClickInNextModal("&OK", 500);
    testutil::Spin(600);
    EXPECT_FALSE(again->Seen);
}

// Switching to another program and back is no activation of the main window as the
// program's active form: no hint.
TEST_F(MainWindow, PortHintNotWhenComingBackFromAnotherProgram) {
    input->ScanComPorts(); // listed anew, nothing chosen
    auto first = ClickInNextModal("&OK");
    main->show();
    main->activateWindow();
    ASSERT_TRUE(testutil::WaitFor([&] { return first->Seen; }));
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(testutil::WaitFor([&] { return QApplication::activeWindow() == main; }));
    testutil::CancelModalAnswers(); // answered; a second hint here would be for the same activation

    auto afterSwitch = ClickInNextModal("&OK");
    QApplication::setActiveWindow(nullptr); // another program takes the focus
    ASSERT_TRUE(testutil::WaitFor([&] { return !QApplication::activeWindow(); }));
    QApplication::setActiveWindow(main); // and gives it back
    ASSERT_TRUE(testutil::WaitFor([&] { return QApplication::activeWindow() == main; }));
    EXPECT_FALSE(testutil::WaitFor([&] { return afterSwitch->Seen; }, 500));
}

// A fresh table window acts on the first click of a real mouse, also when the main
// window only becomes active with that click (as a window manager activates it).
TEST_F(MainWindow, FreshTableWindowTakesTheFirstClick) {
    main->show(); // a port is chosen: no hint comes
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    choose(data.filePath("Neu.dbf"));
    main->BtOpenClick();
    ASSERT_TRUE(TableWindowOpen);
    QApplication::setActiveWindow(nullptr); // the dialog has gone; the program is not active yet

    QToolButton* print = nullptr;
    for (QWidget* w : TableWindow->findChildren<QWidget*>())
        if (w->objectName() == "BtDruck") print = qobject_cast<QToolButton*>(w);
    ASSERT_NE(print, nullptr);
    testutil::Spin(0);
    const QPoint atPrint = print->mapToGlobal(print->rect().center());
    QApplication::setActiveWindow(main); // the click activates the program
    QTest::mousePress(print, Qt::LeftButton, {}, print->mapFromGlobal(atPrint));
    QCoreApplication::processEvents();
    QTest::mouseRelease(print, Qt::LeftButton, {}, print->mapFromGlobal(atPrint)); // the mouse has not moved
    ASSERT_TRUE(testutil::WaitFor([] { return FormPrint && FormPrint->isVisible(); }));
    FormPrint->close();
}

// Maximised in the main window, the table window shows the program's icon, not Qt's.
TEST_F(MainWindow, WindowsCarryTheProgramsIcon) {
    main->show();
    choose(data.filePath("Icon.dbf"));
    main->BtOpenClick();
    ASSERT_TRUE(TableWindowOpen);
    auto* sub = qobject_cast<QMdiSubWindow*>(TableWindow->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(testutil::WaitFor([&] { return sub->isMaximized(); }));
    const QImage program = ProgramIcon().pixmap(16, 16).toImage();
    EXPECT_FALSE(program.isNull());
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), program);
    EXPECT_EQ(main->windowIcon().pixmap(16, 16).toImage(), program);
}

// The menu bar's extension arrow, read only when first drawn, is the style's own.
TEST(ProgramStyle, MenuBarExtensionShowsTheStylesArrow) {
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    QMenuBar bar;
    QToolButton* arrow = bar.findChild<QToolButton*>("qt_menubar_ext_button");
    ASSERT_NE(arrow, nullptr);
    const QImage expected = proxy->baseStyle()
                                ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                                .pixmap(16, 16)
                                .toImage();
    EXPECT_FALSE(expected.isNull());
    EXPECT_EQ(arrow->icon().pixmap(16, 16).toImage(), expected);
}

// The window icon's pictures, drawn by the build, are kovin.svg at each size the window
// system asks for (the SVG renderer's own drawing, give or take a rounding).
TEST(ProgramIcon, IsTheProgramsPictureAtEverySize) {
    const QIcon icon = ProgramIcon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
    for (const int size : {16, 32, 64, 128}) {
        const QImage drawn = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage svg =
            ResourceIcon("kovin.svg").pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), QSize(size, size));
        ASSERT_EQ(svg.size(), QSize(size, size));
        int worst = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = drawn.pixel(x, y), b = svg.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 2) << size;
    }
}

// Qt's own dialogs speak German: the file dialog's labels and buttons.
TEST(QtDialogs, FileDialogSpeaksGerman) {
    ASSERT_TRUE(InstallQtTranslations()) << "qt6-translations-l10n is not installed (scripts/setup.sh)";
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        texts << b->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Abbrechen"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Datei&name:"))) << texts.join('|').toStdString();
}

} // namespace

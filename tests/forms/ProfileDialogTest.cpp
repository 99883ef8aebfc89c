// The profile entry dialog on rows of a real profile table: loading, the default
// scale, units by the ppm/mg setting, exact numbers, the colour, and leaving unchanged.
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/ScaleEdit.h"
#include "acquisition/reports/ProfileTable.h"
#include "platform/dbf/DbfTable.h"

#include "tests/forms/ProfileSupport.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture that opens the program folder's profile table, orders it by ProfileOrder and restricts
// it to KESSEL, so goTo and the dialog see only that profile's rows.
struct EntryDialog : profiletest::ProgramFolder {
    TDbfTable table;
    void SetUp() override {
        ProgramFolder::SetUp();
        table.Open(tablePath);
        table.SetIndexFieldNames(QLatin1String(ProfileOrder));
        RestrictToProfile(table, "KESSEL"); // O2 (0.4 to 21), CO (0 and 0), number 20 (5 to 50)
    }
    // Walks the restricted rows from the first and stops on the first row whose Messwert matches;
    // with no match the test fails and the table is left at Eof.
    void goTo(int messwert) {
        for (table.First(); !table.Eof(); table.Next())
            if (table.FieldByName("Messwert").AsInteger() == messwert) return;
        FAIL() << "no row " << messwert;
    }
    // Runs the dialog on the current row; `handle` sees it while it is open.
    bool run(std::function<void(TFormProfildialog*)> handle) {
        // The answer runs while EditProfileEntry waits in the dialog's modal loop; if `handle`
        // left the dialog open, Abbruch is clicked so the call can return.
        auto answer = testutil::AnswerNextModal([handle](QWidget* w) {
            auto* d = qobject_cast<TFormProfildialog*>(w);
            ASSERT_NE(d, nullptr);
            // The global FormProfildialog points at the dialog only while it is open, and is null
            // again once EditProfileEntry returns.
            EXPECT_EQ(FormProfildialog, d);
            handle(d);
            if (d->isVisible()) d->BtAbbruch->click();
        });
        // True only when the row was written, which these tests expect after OK and never after
        // Abbruch or the close box.
        const bool written = EditProfileEntry(table);
        EXPECT_TRUE(answer->Seen);
        EXPECT_EQ(FormProfildialog, nullptr);
        return written;
    }
    // Selecting all and pressing backspace empties the edit first, so the typed text replaces the
    // old value instead of being inserted into it.
    static void type(TScaleEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void choose(TFormProfildialog* d, int index) {
        d->EditMesswert->setCurrentIndex(index);
        emit d->EditMesswert->activated(index);
    }
};

TEST_F(EntryDialog, RowWithoutLimitsOpensWithItsDefaultScaleAndCancelWritesNothing) {
    German = true;
    goTo(3);
    // A byte snapshot of the table file; the final compare proves that neither cancelling nor
    // closing wrote anything.
    const QByteArray before = bytes();
    EXPECT_FALSE(run([](TFormProfildialog* d) {
        EXPECT_EQ(d->windowTitle(), "Diagrammprofil");
        EXPECT_EQ(d->size(), QSize(275, 176));
        // The edits' own font, given as the window shows.
        for (QWidget* edit : std::initializer_list<QWidget*>{d->EditMesswert, d->EditMin, d->EditMax})
            EXPECT_TRUE(edit->font().bold()) << edit->objectName().toStdString();
        EXPECT_FALSE(d->EditNr->font().bold());
        EXPECT_EQ(d->EditMesswert->currentText(), "CO");
        EXPECT_EQ(d->EditMesswert->count(), 14);
        EXPECT_EQ(d->EditNr->text(), "3");
        EXPECT_TRUE(d->EditNr->isReadOnly());
        EXPECT_EQ(d->EditMin->Value(), 0.0);
        // The CO row's limits are both 0, so the dialog offers CO's default scale, 0 to 500, shown
        // without decimals.
        EXPECT_EQ(d->EditMax->Value(), 500.0);
        EXPECT_EQ(d->EditMax->text(), "500");
        EXPECT_EQ(d->Labeleinh1->text(), "ppm");
        EXPECT_EQ(d->Labeleinh2->text(), "ppm");
        EXPECT_EQ(d->Color(), QColor(255, 0, 0));
        d->BtAbbruch->click();
    }));
    EXPECT_FALSE(run([](TFormProfildialog* d) { d->close(); })); // the close box is no OK either
    EXPECT_EQ(bytes(), before);
}

TEST_F(EntryDialog, OkStoresTheRowWithTheUnitOfTheCurrentSetting) {
    ShowMg = true;
    goTo(3);
    EXPECT_TRUE(run([](TFormProfildialog* d) {
        EXPECT_EQ(d->Labeleinh1->text(), "mg"); // the stored "ppm" is replaced at once
        d->BtOk->click();
    }));
    EXPECT_EQ(table.FieldByName("Einheit").AsString(), "mg");
    EXPECT_EQ(table.FieldByName("Bezeichnung").AsString(), "CO");
    EXPECT_EQ(table.FieldByName("Von").AsFloat(), 0.0);
    EXPECT_EQ(table.FieldByName("Bis").AsFloat(), 500.0);
    EXPECT_EQ(table.FieldByName("Farbe").AsInteger(), 0x0000FF);

    // "-" stores number 0, its name and no unit; limits that are set stay.
    goTo(1);
    EXPECT_TRUE(run([](TFormProfildialog* d) {
        d->EditMesswert->setCurrentIndex(5); // by code: no handler runs
        EXPECT_EQ(d->EditNr->text(), "1");
        choose(d, 0);
        EXPECT_EQ(d->EditNr->text(), "0");
        EXPECT_EQ(d->Labeleinh1->text(), "");
        EXPECT_EQ(d->EditMin->Value(), 0.4);
        EXPECT_EQ(d->EditMax->Value(), 21.0);
        d->BtOk->click();
    }));
    // The edited row is now found under Messwert 0, because "-" stores number 0.
    goTo(0);
    EXPECT_EQ(table.FieldByName("Bezeichnung").AsString(), "-");
    EXPECT_TRUE(table.FieldByName("Einheit").AsString().isEmpty());
    EXPECT_EQ(table.FieldByName("Von").AsFloat(), 0.4);
}

TEST_F(EntryDialog, NumbersKeepTheirExactValue) {
    struct Case {
        QString typedMin, typedMax;
        double von, bis;
    } cases[] = {
        {QString(), QString(), 0.4, 21}, // untouched: 0,4 stays 0,4
        {"19,55", "20.5", 19.55, 20.5},  // comma or point
        {"", "7", 0, 7},                 // emptied: 0
        {"600", "", 600, 0},             // typed in reverse: stored as typed
    };
    for (const Case& c : cases) {
        goTo(1);
        // Each case edits row 1 again, so a case starts from whatever the case before it stored;
        // the first case expects the table's own 0,4.
        EXPECT_TRUE(run([&c](TFormProfildialog* d) {
            if (c.typedMin.isNull())
                EXPECT_EQ(d->EditMin->text(), "0,4");
            else
                type(d->EditMin, c.typedMin);
            if (!c.typedMax.isNull()) type(d->EditMax, c.typedMax);
            d->BtOk->click();
        }));
        // Exact double compares, so for example "19,55" must come back as the same double that the
        // literal 19.55 gives.
        EXPECT_EQ(table.FieldByName("Von").AsFloat(), c.von) << c.typedMin.toStdString();
        EXPECT_EQ(table.FieldByName("Bis").AsFloat(), c.bis) << c.typedMax.toStdString();
        // A second table object on the same file has to see the value too, so the write reached
        // the file itself.
        TDbfTable reader;
        reader.Open(tablePath, true);
        reader.SetIndexFieldNames(QLatin1String(ProfileOrder));
        RestrictToProfile(reader, "KESSEL");
        EXPECT_EQ(reader.FieldByName("Von").AsFloat(), c.von);
    }
    // Reverse limits are exchanged when the dialog opens.
    goTo(1);
    // The last case stored Von 600 and Bis 0, so the dialog opens with them exchanged: 0 to 600.
    run([](TFormProfildialog* d) {
        EXPECT_EQ(d->EditMin->Value(), 0.0);
        EXPECT_EQ(d->EditMax->Value(), 600.0);
    });
}

TEST_F(EntryDialog, NumberOutsideTheListShowsNoUnitAndNoDefaultScale) {
    goTo(20);
    // Run returns false here because the handler leaves the dialog open and run then clicks
    // Abbruch.
    EXPECT_FALSE(run([](TFormProfildialog* d) {
        EXPECT_EQ(d->EditMesswert->currentIndex(), -1);
        EXPECT_EQ(d->EditNr->text(), "20");
        EXPECT_TRUE(d->Labeleinh1->text().isEmpty());
        EXPECT_EQ(d->EditMin->Value(), 5.0);
        EXPECT_EQ(d->EditMax->Value(), 50.0);
        type(d->EditMin, "0");
        type(d->EditMax, "0");
        // Both limits were zeroed first, so the listed entry's default scale, up to 300 in °C, can
        // take their place.
        choose(d, 9); // now a listed one: its scale is offered
        EXPECT_EQ(d->EditMax->Value(), 300.0);
        EXPECT_EQ(d->Labeleinh1->text(), QStringLiteral("°C"));
    }));
}

TEST_F(EntryDialog, ColourComesFromTheColourDialog) {
    goTo(3);
    EXPECT_TRUE(run([](TFormProfildialog* d) {
        auto pick = testutil::AnswerNextModal([](QWidget* w) {
            auto* colours = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(colours, nullptr);
            EXPECT_FALSE(colours->testOption(QColorDialog::ShowAlphaChannel));
            EXPECT_EQ(colours->currentColor(), QColor(255, 0, 0)); // preset to the sample
            colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
            colours->accept();
        });
        d->RxSpeedButton2->click();
        EXPECT_TRUE(pick->Seen);
        EXPECT_EQ(d->Color(), QColor(0x12, 0x34, 0x56));
        d->BtOk->click();
    }));
    EXPECT_EQ(table.FieldByName("Farbe").AsInteger(), 0x563412);
}

// KESSEL is replaced by a profile with no rows; EditProfileEntry must then return false without
// opening any dialog, which the 300 ms wait checks.
TEST_F(EntryDialog, EmptyRangeHasNoRowToEdit) {
    RestrictToProfile(table, "NIEMAND");
    const QByteArray before = bytes();
    auto unasked = testutil::ClickInNextModal("OK", 300);
    EXPECT_FALSE(EditProfileEntry(table));
    EXPECT_FALSE(unasked->Seen);
    EXPECT_EQ(bytes(), before);
}

// Captions are read from a dialog constructed directly, once for each value of the global German
// flag.
TEST(EntryDialogCaptions, EnglishUnlessGerman) {
    struct Case {
        bool german;
        QStringList texts;
    } cases[] = {{true, {"Diagrammprofil", "Messwert", "Skala von", "Skala bis", "Farbe", "Abbruch"}},
                 {false, {"Diagram profile", "Value", "From", "To", "Color", "Cancel"}}};
    for (const Case& c : cases) {
        German = c.german;
        TFormProfildialog d;
        EXPECT_EQ((QStringList{d.windowTitle(), d.LabelMesswert->text(), d.LabelMin->text(),
                               d.LabelMax->text(), d.LabelFarbe->text(), d.BtAbbruch->text()}),
                  c.texts);
    }
    // German is global, so it is set back for the tests that follow.
    ResetSettingsToInitial();
}

} // namespace

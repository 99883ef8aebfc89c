// The table printout: the report command lines produced for fixture tables of several
// levels, read back from the report window's stored pages, the mixed-units warning, and
// the preview that the table window's print button opens.
#include "acquisition/core/TablePrint.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/TableWindow.h"
#include "platform/dbf/DbfTable.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

using testutil::ClickInNextModal;

namespace {

using TRow = QMap<QString, QString>; // field -> value as text

const QString MixedGerman = "ACHTUNG : In der Datei befinden sich gemischte Einheiten ppm,mg, mg bezogen";
const QString MixedEnglish = "ATTENTION : Mixed Units in file, ppm,mg, mg referenced";

// The header block with `unit` behind the five toxic gas units.
QStringList HeaderLines(const QString& tableName, const QString& unit) {
    QStringList l{"ORL", "ML020", "H+", "ZE012   Arial", "T+" + tableName, "NL", "ZE008i  Arial"};
    l << "TR007Nr."
      << "TL030Zeit"
      << "TR015Dauer"
      << "TR015O2"
      << "TR015CO2"
      << "TR015CO"
      << "TR015NO"
      << "TR015SO2"
      << "TR015NO2"
      << "TR015NOx"
      << "TR015TLuft"
      << "TR015TGas"
      << "TR015P"
      << "TR015Lambda"
      << "TR015Eta"
      << "TR015Qa"
      << "NL";
    l << "TR007"
      << "TL030"
      << "TR015/s"
      << "TR015/Vol%"
      << "TR015/Vol%";
    for (int i = 0; i < 5; ++i)
        l << "TR015/" + unit;
    l << "TR015/°C"
      << "TR015/°C"
      << "TR015/hPa"
      << "TR015"
      << "TR015/%"
      << "TR015/%"
      << "NL";
    l << "H-"
      << "ZE008   Arial"
      << "TDLROU";
    return l;
}

// One body line: number, time, then the 14 numeric cells (DAUER to QA) as printed
// behind "TR015"; a missing cell is "".
QStringList BodyLines(const QString& number, const QString& time, const QStringList& cells) {
    QStringList l{"TR007" + number, "TL030" + time};
    for (int i = 0; i < 14; ++i)
        l << "TR015" + cells.value(i);
    l << "NL";
    return l;
}

class TablePrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToInitial();
        PlacementIniName = Dir.filePath("KOVINWIN.INI");
        Print = new TFormPrint(nullptr);
        FormPrint = Print;
    }
    void TearDown() override {
        delete Form.data();
        FormPrint = nullptr;
        delete Print.data();
        ResetSettingsToInitial();
    }

    void OpenTable(int level, const QList<TRow>& rows) {
        const QString path = Dir.filePath("Anlage.dbf");
        TDbfTable::Create(path, tablelayouts::MeasurementFields().mid(0, 14 + level));
        {
            TDbfTable t;
            t.Open(path);
            for (const TRow& r : rows) {
                t.Append();
                for (auto it = r.begin(); it != r.end(); ++it)
                    t.FieldByName(it.key()).SetAsString(it.value());
                t.Post();
            }
        }
        Form = new TFormdaten(nullptr);
        Form->OpenTable(path);
        ASSERT_EQ(Form->FTableLevel, level);
    }

    // What the report window holds must be what the expected lines give on a fresh engine.
    void ExpectProduced(const QStringList& expected) const {
        TReportEngine reference;
        reference.ResetReport();
        for (const QString& l : expected)
            reference.AddCommand(l);
        EXPECT_EQ(Print->Engine.Landscape(), reference.Landscape());
        EXPECT_EQ(Print->Engine.HeaderLines(), reference.HeaderLines());
        ASSERT_EQ(Print->Engine.LastPage(), reference.LastPage());
        for (int p = 0; p <= reference.LastPage(); ++p)
            EXPECT_EQ(Print->Engine.Page(p), reference.Page(p)) << "page " << p + 1;
    }

    // Prints and returns the text of the information box shown on the way ("" for none).
    QString PrintAndWarning() {
        // The box is modal: it has come and gone when PrintTable returns, so a watcher
        // still waiting then saw none, and is dropped before the next print.
        auto box = ClickInNextModal("OK");
        PrintTable(*Form);
        testutil::CancelModalAnswers();
        return box->Seen ? box->Title + u'|' + box->Text : QString();
    }

    QTemporaryDir Dir;
    QPointer<TFormdaten> Form;
    QPointer<TFormPrint> Print;
};

TEST_F(TablePrintTest, LevelOneTableLineForLine) {
    OpenTable(1, {{{"NUMMER", "12"},
                   {"ZEIT", "01.02.2024 10:00:00"},
                   {"DAUER", "60"},
                   {"O2", "20.9"},
                   {"CO2", "3.44"},
                   {"CO", "12.6"},
                   {"NO", "7"},
                   {"SO2", "0"},
                   {"NO2", "1.2"},
                   {"NOX", "9.4"},
                   {"TL", "21.24"},
                   {"TG", "-3.06"},
                   {"P", "1.5"},
                   {"LAMBDA", "1.37"},
                   {"ETA", "92.01"}},
                  {{"NUMMER", "13"}, {"ZEIT", "01.02.2024 10:01:00"}, {"DAUER", "60"}, {"CO", "4"}}});
    EXPECT_EQ(PrintAndWarning(), "");

    const QStringList first =
        BodyLines("12", "01.02.2024 10:00:00",
                  {"60", "20,9", "3,4", "13", "7", "0", "1", "9", "21,2", "-3,1", "1,50", "1,4", "92,0", ""});
    // No O2 and no other channel: the cells stay bare.
    const QStringList second =
        BodyLines("13", "01.02.2024 10:01:00", {"60", "", "", "4", "", "", "", "", "", "", "", "", "", ""});
    ExpectProduced(HeaderLines("Anlage.dbf", "ppm") + first + second);
    // The body is really on the first page, after the header block.
    const qsizetype body = first.size() + second.size();
    ASSERT_GE(Print->Engine.Page(0).size(), body);
    EXPECT_EQ(Print->Engine.Page(0).mid(Print->Engine.Page(0).size() - body), first + second);
    EXPECT_TRUE(Print->Engine.HeaderLines().contains("TR015/ppm"));
    EXPECT_TRUE(Print->Engine.Landscape());

    // The pass leaves the table on its first record with the grid's updates running.
    EXPECT_EQ(Form->Table->RecNo(), 1);
    EXPECT_FALSE(Form->Table->ControlsDisabled());
    EXPECT_EQ(Form->DBGrid->model()->rowCount(), 2);
}

TEST_F(TablePrintTest, EmptyTablesGiveTheHeaderOnly) {
    for (int level : {1, 3, 4}) {
        SCOPED_TRACE(level);
        delete Form.data();
        OpenTable(level, {});
        EXPECT_EQ(PrintAndWarning(), "");
        // From level 3 the unit comes from the first record, of which there is none.
        ExpectProduced(HeaderLines("Anlage.dbf", level >= 3 ? "" : "ppm"));
        EXPECT_EQ(Print->Engine.Page(0).last(), "TDLROU");
    }
}

TEST_F(TablePrintTest, UnitsComeFromTheFirstRecordAndMixedTablesWarn) {
    struct Case {
        const char* Name;
        int Level;
        QStringList Units;
        QStringList Reference;
        bool German;
        QString Warning;
    };
    const Case cases[] = {
        {"level 3, one unit", 3, {"mg/m3", "mg/m3"}, {}, true, ""},
        {"level 3, mixed", 3, {"ppm", "mg/m3"}, {}, true, "Informationen|" + MixedGerman},
        {"level 3, mixed, English", 3, {"ppm", "mg/m3"}, {}, false, "Informationen|" + MixedEnglish},
        {"level 4, alike", 4, {"mg/m3", "mg/m3"}, {"3", "3"}, true, ""},
        {"level 4, reference differs",
         4,
         {"mg/m3", "mg/m3"},
         {"3", "5"},
         true,
         "Informationen|" + MixedGerman},
        {"level 4, reference only in one",
         4,
         {"mg/m3", "mg/m3"},
         {"", "3"},
         true,
         "Informationen|" + MixedGerman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        delete Form.data();
        German = c.German;
        QList<TRow> rows;
        QStringList expected = HeaderLines("Anlage.dbf", c.Units.first());
        for (int i = 0; i < c.Units.size(); ++i) {
            TRow r{
                {"NUMMER", QString::number(i + 1)}, {"ZEIT", "x"}, {"CO", "100"}, {"EINHEITTOX", c.Units[i]}};
            if (c.Level == 4) r["BEZUGO2"] = c.Reference[i];
            rows << r;
            expected += BodyLines(QString::number(i + 1), "x", {"", "", "", "100"});
        }
        OpenTable(c.Level, rows);
        EXPECT_EQ(PrintAndWarning(), c.Warning);
        ExpectProduced(expected);
    }
}

TEST_F(TablePrintTest, PrintButtonOpensThePreviewOnPageOneOfAll) {
    QList<TRow> rows;
    for (int n = 1; n <= 100; ++n)
        rows << TRow{{"NUMMER", QString::number(n)},
                     {"ZEIT", "01.02.2024 10:00:00"},
                     {"O2", "10.5"},
                     {"EINHEITTOX", "ppm"},
                     {"BEZUGO2", "3"}};
    OpenTable(4, rows);
    ASSERT_TRUE(Form->BtDruck->isEnabled());
    Form->BtDruck->click();
    ASSERT_TRUE(Print->isVisible());
    ASSERT_GE(Print->Engine.LastPage(), 1);
    EXPECT_EQ(Print->EditSeite->text(), "1/" + QString::number(Print->Engine.LastPage() + 1));
    EXPECT_EQ(Print->Engine.CurrentPage(), 0);
    EXPECT_EQ(Form->Table->RecNo(), 1);
}

} // namespace

/*
 * Tests the language file layer: cutting entry lines into component, property and value, parsing
 * property names with an index, the ¶ line-break encoding, the section store's parsing and
 * byte-exact serialization, its load and save paths, and how form components are classified and
 * found by name.
 */
#include "acquisition/core/FormTexts.h"
#include "acquisition/core/LanguageEntry.h"
#include "acquisition/core/LanguageStore.h"
#include "platform/Codec.h"
#include "platform/StrHolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct CutCase {
    const char* line;
    const char* component;
    const char* property;
    const char* value;
};

// '.' and '=' are interchangeable delimiters, and blanks are not delimiters. Component and
// property are words, and a run of delimiters between them counts as one. The value is the rest
// after the delimiters that follow the property.
TEST(LanguageEntry, CutsComponentPropertyAndValue) {
    const CutCase cases[] = {
        {"BtExit.Caption=Exit", "BtExit", "Caption", "Exit"},
        {"BtExit.Caption=", "BtExit", "Caption", ""},             // empty value
        {"BtExit.Caption", "BtExit", "Caption", ""},              // no value at all
        {"BtExit.Caption==.a=b.c", "BtExit", "Caption", "a=b.c"}, // leading delimiters go, later ones stay
        {"BtExit=Caption.x", "BtExit", "Caption", "x"},           // delimiters are interchangeable
        {"..BtExit..Caption..x", "BtExit", "Caption", "x"},       // runs count as one
        {"BtExit.Caption=  two blanks", "BtExit", "Caption", "  two blanks"},
        {" BtExit.Caption=x", " BtExit", "Caption", "x"}, // nothing is trimmed
        {"NoDelimiters", "NoDelimiters", "", ""},
        {".=.=", "", "", ""},
    };
    for (const CutCase& c : cases) {
        const TLanguageEntry e = CutEntryLine(QString::fromUtf8(c.line));
        EXPECT_EQ(e.Component, QString::fromUtf8(c.component)) << c.line;
        EXPECT_EQ(e.Property, QString::fromUtf8(c.property)) << c.line;
        EXPECT_EQ(e.Value, QString::fromUtf8(c.value)) << c.line;
    }
}

// Property names match without regard to case but exactly, so a trailing blank gives None. The
// index is a loose integer read of the three characters after the bracket: "1234" gives 123, "x7"
// gives 7, and "-1" keeps its sign.
TEST(LanguageEntry, PropertiesAndIndexes) {
    const struct {
        const char* property;
        TextProperty kind;
        int index;
    } cases[] = {
        {"Caption", TextProperty::Caption, 0},
        {"cAPTION", TextProperty::Caption, 0},
        {"Hint", TextProperty::Hint, 0},
        {"Caption ", TextProperty::None, 0},
        {"Item[3]", TextProperty::Item, 3},
        {"item[12]", TextProperty::Item, 12},
        {"Item[1234]", TextProperty::Item, 123}, // a fourth digit is not read
        {"Item[]", TextProperty::Item, 0},       // no digits: item 0
        {"Item[x7]", TextProperty::Item, 7},
        {"Title[2", TextProperty::Title, 2},
        {"Strings[10]", TextProperty::Strings, 10},
        {"Strings[-1]", TextProperty::Strings, -1},
        {"Items[1]", TextProperty::None, 0},
        {"Text", TextProperty::None, 0},
    };
    for (const auto& c : cases) {
        const TTextPropertyRef r = ParseTextProperty(QString::fromUtf8(c.property));
        EXPECT_EQ(r.Kind, c.kind) << c.property;
        if (c.kind != TextProperty::None) {
            EXPECT_EQ(r.Index, c.index) << c.property;
        }
    }
}

// Decoding turns each ¶ into LF. Encoding turns CR LF, a lone CR and a lone LF each into one ¶.
// FormBaseName drops the part from the underscore on, so "_x" yields an empty name.
TEST(LanguageEntry, LineBreaksAndBaseNames) {
    EXPECT_EQ(DecodeLanguageValue(QStringLiteral("a\u00B6b\u00B6")), QStringLiteral("a\nb\n"));
    EXPECT_EQ(EncodeLanguageValue(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\u00B6b\u00B6c\u00B6d"));
    EXPECT_EQ(FormBaseName(QStringLiteral("Formdaten_1")), QStringLiteral("Formdaten"));
    EXPECT_EQ(FormBaseName(QStringLiteral("FormMain")), QStringLiteral("FormMain"));
    EXPECT_EQ(FormBaseName(QStringLiteral("_x")), QString());
    EXPECT_TRUE(SameNameAscii(QStringLiteral("formMAIN"), QStringLiteral("FormMain")));
    EXPECT_FALSE(SameNameAscii(QStringLiteral("\u00E4"), QStringLiteral("\u00C4"))); // only ASCII folds
}

TEST(LanguageStore, ReadsSectionsAndWritesThemByteExact) {
    // Lines above the first header go; every line ending counts; a byte 0 ends the text.
    const QByteArray file =
        QByteArray("dropped\r\n[FormMain]\r\nBtExit.Caption=Ende \xB6 hier\r\n\r\n[X] \rA=1\nB=2") +
        QByteArray("\r\n[formmain]\r\nlater=1\r\n") + QByteArray(1, '\0') + "[Never]\r\n";
    TLanguageStore store;
    store.Parse(file);
    ASSERT_EQ(store.Sections.size(), 3);
    EXPECT_EQ(store.Sections[0].Name, QStringLiteral("FormMain"));
    EXPECT_EQ(store.Sections[0].Lines,
              QStringList({QStringLiteral("BtExit.Caption=Ende \u00B6 hier"), QString()}));
    EXPECT_EQ(store.Sections[1].Name,
              QStringLiteral("X]")); // the blank is the last character, the bracket stays
    EXPECT_EQ(store.Sections[1].Lines, QStringList({QStringLiteral("A=1"), QStringLiteral("B=2")}));
    EXPECT_EQ(store.IndexOf(QStringLiteral("FORMMAIN")), 0); // the first of equal names counts
    EXPECT_EQ(store.IndexOf(QStringLiteral("X")), -1);

    // Each section is written as its name in brackets followed by its lines, each ended by CR LF.
    // So the kept bracket of "X]" shows up as "]]", and FormMain's empty line is written back. The
    // ¶ byte comes back as the same single byte.
    EXPECT_EQ(store.Serialize(),
              QByteArray("[FormMain]\r\nBtExit.Caption=Ende \xB6 hier\r\n\r\n[X]]\r\nA=1\r\nB=2\r\n"
                         "[formmain]\r\nlater=1\r\n"));
}

// A missing file returns false and keeps the sections already parsed. A file that exists but has
// no header loads with success and leaves no sections.
TEST(LanguageStore, MissingFileKeepsSectionsAndFileWithoutHeaderEmptiesThem) {
    QTemporaryDir dir;
    TLanguageStore store;
    store.Parse("[A]\r\nx=1\r\n");
    EXPECT_FALSE(store.LoadFile(dir.filePath(QStringLiteral("missing.lng"))));
    EXPECT_EQ(store.Sections.size(), 1);

    QFile f(dir.filePath(QStringLiteral("plain.lng")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no header\r\nx=1\r\n");
    f.close();
    EXPECT_TRUE(store.LoadFile(f.fileName()));
    EXPECT_TRUE(store.Sections.isEmpty());
}

TEST(LanguageStore, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Deu_Kovin.lng"));
    TLanguageStore store;
    store.Parse("[A]\r\nx=1\r\n");
    QString error;
    ASSERT_TRUE(store.SaveFile(path, &error)) << error.toStdString();
    store.Parse("[B]\r\n");
    // A folder that cannot take the temporary file stops the replace.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool saved = store.SaveFile(path, &error);
    // Write permission is restored before any assertion, so QTemporaryDir can still remove the
    // folder when the test fails.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (saved) GTEST_SKIP() << "not run: the folder stays writable for this user (root)";
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[A]\r\nx=1\r\n"));
}

// A component's vclClass property, where set, decides its class: a TPanel gets None, and a
// TElComboBox gets ElComboBox. A TStrHolder is recognised without the property. FindFormComponent
// matches object names without regard to case and returns null when nothing matches.
TEST(FormTexts, ClassRulesFollowVclClassWhereSet) {
    QObject form;
    form.setObjectName(QStringLiteral("FormX"));
    auto* holder = new TStrHolder(&form, QStringLiteral("T"), {QStringLiteral("a")});
    auto* panel = new QObject(&form);
    panel->setObjectName(QStringLiteral("PanelAktiv"));
    panel->setProperty("vclClass", QStringLiteral("TPanel"));
    auto* el = new QObject(&form);
    el->setObjectName(QStringLiteral("ElCombo"));
    el->setProperty("vclClass", QStringLiteral("TElComboBox"));
    EXPECT_EQ(ClassifyComponent(holder), TextClass::StrHolder);
    EXPECT_EQ(ClassifyComponent(panel), TextClass::None);
    EXPECT_EQ(ClassifyComponent(el), TextClass::ElComboBox);
    EXPECT_EQ(FindFormComponent(&form, QStringLiteral("panelaktiv")), panel);
    EXPECT_EQ(FindFormComponent(&form, QStringLiteral("Nothing")), nullptr);
}

} // namespace

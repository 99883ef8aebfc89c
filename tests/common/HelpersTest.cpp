/*
 * Pins the loose string helpers with example tables: one-based character access, blank and zero
 * padding, decimal-comma formatting, lenient integer and float parsing, German upper-casing,
 * clamping, column placement, and a delimiter tokenizer whose state is kept per thread.
 */
#include "common/Helpers.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <QThread>
#include <vector>

namespace {

// CharAt counts from 1 and yields a blank past the end. AddBackslash appends a slash only to a
// non-empty path that lacks one.
TEST(Helpers, CharAtAndAddBackslash) {
    EXPECT_EQ(CharAt("abc", 4), QChar(u' '));
    EXPECT_EQ(CharAt("abc", 3), QChar(u'c'));
    EXPECT_EQ(CharAt("abc", 1), QChar(u'a'));
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/opt/kovin"), "/opt/kovin/");
    EXPECT_EQ(AddBackslash("/opt/kovin/"), "/opt/kovin/");
}

// IntToStrZero pads the formatted number, sign included, with zeros on the left, so -5 at width 4
// gives "00-5".
TEST(Helpers, IntegerFormatting) {
    EXPECT_EQ(IntToStrWidth(123, 2), "123");
    EXPECT_EQ(IntToStrWidth(5, 3), "  5");
    EXPECT_EQ(IntToStrWidth(-5, 0), "-5");
    EXPECT_EQ(IntToStrZero(7, 2), "07");
    EXPECT_EQ(IntToStrZero(-5, 4), "00-5");
}

struct FloatCase {
    int width, decimals;
    double x;
    const char* expected;
};

// The decimal separator is a comma and values are rounded to the given decimals, so 19.54 at one
// decimal gives "19,5". A wider width pads with blanks on the left.
TEST(Helpers, FloatToStrDec) {
    const FloatCase cases[] = {
        {0, 1, 20.0, "20,0"},  {0, 2, -3.456, "-3,46"}, {6, 1, 3.0, "   3,0"},          {0, 0, 7.0, "7"},
        {0, 1, 19.54, "19,5"}, {8, 3, 1.5, "   1,500"}, {0, 1, 1234567.0, "1234567,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrDec(c.width, c.decimals, c.x), QString::fromUtf8(c.expected)) << c.x;
    // A width of 40 gives 30 blanks and no digits at all.
    const QString wide = FloatToStrDec(40, 1, 1.0);
    EXPECT_EQ(wide, QString(30, u' '));
}

struct IntCase {
    const char* text;
    int32_t expected;
};

// Leading non-numeric text is skipped, and $ starts a hexadecimal number, so "x$1fz" reads $1f =
// 31. Values outside int32, such as 2147483648 or $1FFFFFFFF, give 0, and so does a sign with no
// digit after it. Only the first run of digits counts, so "a7b8" gives 7.
TEST(Helpers, StrToIntLoose) {
    const IntCase cases[] = {
        {"", 0},
        {"2147483648", 0},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483647", 2147483647},
        {"abc12.7", 12},
        {"  -42kg", -42},
        {"x$1fz", 31},
        {"12 $", 0},
        {"--5", 0},
        {"+5", 5},
        {"$FFFFFFFF", -1},
        {"$1FFFFFFFF", 0},
        {"$000000001", 1},
        {"-", 0},
        {"no digits", 0},
        {"$", 0},
        {"a7b8", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntLoose(QString::fromUtf8(c.text)), c.expected) << c.text;
}

struct FloatParseCase {
    const char* text;
    double expected;
};

// Comma and dot both act as the decimal point. A thousands separator makes the text give 0, and an
// exponent is not read. The first digit starts the number, so "O2: 5" gives 2, and "5-3" stops at
// the minus.
TEST(Helpers, StrToFloatLoose) {
    const FloatParseCase cases[] = {
        {"20,5", 20.5},   {"20.5", 20.5}, {"T=-1,25 %", -1.25}, {"O2: 5", 2.0},
        {"1.234,5", 0.0}, {"12e3", 12.0}, {"- 5", 0.0},         {"", 0.0},
        {",5", 0.5},      {"abc", 0.0},   {"-.5", -0.5},        {".", 0.0},
        {"3,0", 3.0},     {"5-3", 5.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatLoose(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(StrToFloatLoose(QString(400, u'9')), 0.0); // beyond any double: an error, not infinity
}

// The Ascii variant spells umlauts and ß as two capital letters and leaves other non-ASCII letters
// such as é unchanged. UpperGerman capitalises ä, ö and ü but leaves ß and é.
TEST(Helpers, UpperCasing) {
    EXPECT_EQ(UpperGermanAscii(QStringLiteral("Müller ß")), "MUELLER SS");
    EXPECT_EQ(UpperGerman(QStringLiteral("Müller ß")), QStringLiteral("MÜLLER ß"));
    EXPECT_EQ(UpperGermanAscii(QStringLiteral("Ärger Öl Übel é")), QStringLiteral("AERGER OEL UEBEL é"));
    EXPECT_EQ(UpperGerman(QStringLiteral("äöüé")), QStringLiteral("ÄÖÜé"));
}

TEST(Helpers, SmallOnes) {
    EXPECT_EQ(EnsureRange(20, 0, 13), 13);
    EXPECT_EQ(EnsureRange(-1, 0, 13), 0);
    EXPECT_EQ(EnsureRange(5, 10, 3), 10); // Min wins
    EXPECT_FALSE(HasNonBlank(""));
    EXPECT_FALSE(HasNonBlank("   "));
    EXPECT_TRUE(HasNonBlank("  x"));
    // Only blanks are trimmed; a tab stays at either end.
    EXPECT_EQ(TrimBlanks("  a b \t "), "a b \t");
    EXPECT_EQ(TrimBlanks("\tx  "), "\tx");
}

// Writing "ABC" at column 254 of an empty line keeps only "AB", 255 characters in all, while a
// 300-character line keeps its length.
TEST(Helpers, PutAt) {
    EXPECT_EQ(PutAt("AB", "xxxx", 3, 4), "xxAB  ");
    EXPECT_EQ(PutAt("ABC", "", 254, 0), QString(253, u' ') + "AB");
    EXPECT_EQ(PutAt("Z", "abcdef", 2, 0), "aZcdef");
    EXPECT_EQ(PutAt("", "ab", 5, 0), "ab  "); // the line still grows to the column before Pos
    EXPECT_EQ(PutAt("ABC", QString(300, u'-'), 254, 0).size(), 300);
}

struct TokenCase {
    const char* text;
    const char* delimiters;
    std::vector<const char*> words;
};

// Each GetWord returns the next run of non-delimiters, and a run of delimiters counts as one. Once
// the text is used up it returns empty, which every table checks by ending with "".
TEST(Tokenizer, Words) {
    const TokenCase cases[] = {
        {"  CO   123 ppm", " ", {"CO", "123", "ppm", ""}},
        {"CO 123", " ", {"CO", "123", ""}},
        {"2|A1|B2|", "|", {"2", "A1", "B2", ""}},
        {"a||b", "|", {"a", "b", ""}},
        {"", " ", {"", ""}},
        {"|||", "|", {"", ""}},
        {"1,OK,x", ",", {"1", "OK", "x", ""}},
    };
    for (const auto& c : cases) {
        InitWord(QString::fromUtf8(c.text), MakeDelimiters(std::string_view(c.delimiters)));
        for (const char* w : c.words)
            EXPECT_EQ(GetWord(), QString::fromUtf8(w)) << c.text;
    }
}

TEST(Tokenizer, RestAndWideCharacters) {
    InitWord("Label1.Caption=Hallo = Welt", MakeDelimiters({'.', '='}));
    EXPECT_EQ(GetWord(), "Label1");
    EXPECT_EQ(GetWord(), "Caption");
    EXPECT_EQ(GetRest(), "Hallo = Welt");
    EXPECT_EQ(GetRest(), "");
    EXPECT_EQ(GetWord(), "");
    // A character above 255 whose low byte is a delimiter is still a letter.
    InitWord(QString(QChar(0x017C)) + "|x", MakeDelimiters({'|'}));
    EXPECT_EQ(GetWord(), QString(QChar(0x017C)));
    EXPECT_EQ(GetWord(), "x");
}

// Four threads interleave InitWord and GetWord with yields in between. If the tokenizer state were
// shared, a thread would read another thread's words, so zero failures shows the state is kept per
// thread.
TEST(Tokenizer, StatePerThread) {
    std::atomic<int> failures{0};
    std::vector<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(QThread::create([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                const QString a = QString::number(t), b = QString::number(i);
                InitWord(a + "|" + b + "|end", MakeDelimiters({'|'}));
                QThread::yieldCurrentThread();
                if (GetWord() != a || GetWord() != b || GetWord() != "end") ++failures;
            }
        }));
        threads.back()->start();
    }
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace

// Storing report command lines: blocks, pages, the position estimate and its breaks.
#include "acquisition/reports/ReportEngine.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString TD4 = QStringLiteral("TD    ");
const QString ZE10 = QStringLiteral("ZE010   Arial");
// Line height of the 10-point body font: points to millimetres by 2.83, times 1.3 spacing, 10 /
// 2.83 × 1.3 ≈ 4.594.
const double LH10 = 10 / 2.83 * 1.3;

void feed(TReportEngine& r, const QStringList& lines) {
    for (const QString& l : lines)
        r.AddCommand(l);
}

// Resets in its constructor, so each test starts from the opening lines.
struct Fresh : TReportEngine {
    Fresh() { ResetReport(); }
};

TEST(ReportStoring, NewReportHoldsOnlyItsStartLines) {
    Fresh r;
    EXPECT_EQ(r.Page(0), (QStringList{TD4, ZE10}));
    // Every later page up to ReportMaxPage starts empty; only page 0 has opening lines.
    for (int p = 1; p <= ReportMaxPage; ++p)
        EXPECT_TRUE(r.Page(p).isEmpty());
    EXPECT_EQ(r.LastPage(), 0);
    EXPECT_EQ(r.Caption(), QStringLiteral("AUSGABE"));
    EXPECT_FALSE(r.Landscape());
    EXPECT_EQ(r.PageHeight(), 297);
    EXPECT_EQ(r.MarginLeft(), 10);
    EXPECT_EQ(r.MarginTop(), 10);
    EXPECT_EQ(r.MarginBottom(), 10);
    // The position estimate starts at the top margin.
    EXPECT_EQ(r.PosY(), 10);
    EXPECT_EQ(r.Section(), secBody);
    for (int s = 1; s <= 3; ++s) {
        // Each of styles 1 to 3 starts with LH10.
        EXPECT_NEAR(r.Style(s).LineHeight, 4.594, 0.001);
        EXPECT_EQ(r.Style(s).FontCommand, ZE10);
        EXPECT_EQ(r.Style(s).CellLinesCommand, QStringLiteral("TD"));
        EXPECT_EQ(r.Style(s).TextBackColor, 0xFFFFFF);
        EXPECT_EQ(r.Style(s).FillColor, 0xC0C0C0);
    }
    EXPECT_EQ(r.BarcodeType(), 1);
    EXPECT_EQ(r.BarcodeHeight(), 10);
    EXPECT_EQ(r.BarcodeModule(), 0.4);
    EXPECT_EQ(r.MailMode(), 0);
}

TEST(ReportStoring, ResetForgetsThePreviousReport) {
    Fresh r;
    // Touches title, orientation, header, top margin, font, mail and a second page, so the reset
    // has something to undo in each.
    feed(r, {"TIalt", "ORL", "H+", "T+k", "H-", "MT030", "ZE012   Arial", "EMDAa@b", "EMAM2", "T+x", "PG",
             "T+y"});
    r.ResetReport();
    EXPECT_EQ(r.Page(0), (QStringList{TD4, ZE10}));
    EXPECT_TRUE(r.Page(1).isEmpty());
    EXPECT_TRUE(r.HeaderLines().isEmpty());
    EXPECT_EQ(r.LastPage(), 0);
    EXPECT_TRUE(r.Title().isEmpty());
    EXPECT_FALSE(r.Landscape());
    EXPECT_EQ(r.MarginTop(), 10);
    // The header's lines are gone, so the body starts at the top margin again.
    EXPECT_EQ(r.BodyTop(), 10);
    EXPECT_EQ(r.Style(secBody).FontCommand, ZE10);
    EXPECT_TRUE(r.MailRecipient().isEmpty());
    EXPECT_EQ(r.MailMode(), 0);
}

// Pages lists the expected lines from page 0 on; the page after them must be empty.
struct StoreCase {
    const char* Name;
    QStringList Lines;
    std::vector<QStringList> Pages;
    int LastPage;
};

TEST(ReportStoring, LinesGoToTheirPages) {
    // In the distance case PosY stays at 10 through "T+", so the first PG0030 does not break;
    // YY260 puts it at 10 + 260 = 270, and with 27 mm of the 297 mm page left the second one
    // breaks. A trailing PG fills page 1 with its opening lines yet leaves LastPage at 0.
    const std::vector<StoreCase> cases = {
        {"bare PG always breaks", {"T+a", "PG", "T+b"}, {{TD4, ZE10, "T+a"}, {ZE10, "TD", "T+b"}}, 1},
        {"PG with letters always breaks",
         {"T+a", "PGabcd", "T+b"},
         {{TD4, ZE10, "T+a"}, {ZE10, "TD", "T+b"}},
         1},
        {"PG 0000 always breaks", {"PG0000", "T+b"}, {{TD4, ZE10}, {ZE10, "TD", "T+b"}}, 1},
        {"PG with a distance breaks only when less remains",
         {"T+a", "PG0030", "T+b", "YY260", "PG0030", "T+c"},
         {{TD4, ZE10, "T+a", "T+b", "YY260"}, {ZE10, "TD", "T+c"}},
         1},
        {"PG as the last line opens no visible page", {"T+a", "PG"}, {{TD4, ZE10, "T+a"}, {ZE10, "TD"}}, 0},
        {"empty lines vanish, one-character lines stay", {"", "X", "", "T+a"}, {{TD4, ZE10, "X", "T+a"}}, 0},
        {"unknown codes are stored", {"QQ123", "t+klein"}, {{TD4, ZE10, "QQ123", "t+klein"}}, 0},
        {"structural codes are not stored",
         {"TIx", "ORL", "ORP", "H+", "H-", "S+", "S-", "F+", "F-", "T+a"},
         {{TD4, ZE10, "T+a"}},
         0},
        {"blocks keep their lines off the pages",
         {"H+", "T+Kopf", "NL", "H-", "S+", "T+Folge", "S-", "F+", "T+Fuss", "F-", "T+body"},
         {{TD4, ZE10, "T+body"}},
         0},
        {"the body font and cell frame open the next page",
         {"ZE012   Arial", "TDLROU", "PG", "T+b"},
         {{TD4, ZE10, "ZE012   Arial", "TDLROU"}, {"ZE012   Arial", "TDLROU", "T+b"}},
         1},
        {"a header font does not open the next page",
         {"H+", "ZE014b  Arial", "H-", "PG"},
         {{TD4, ZE10}, {ZE10, "TD"}},
         0},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh r;
        feed(r, c.Lines);
        for (std::size_t p = 0; p < c.Pages.size(); ++p)
            EXPECT_EQ(r.Page(p), c.Pages[p]) << "page " << p;
        // Nothing spills onto the page after the expected ones.
        EXPECT_TRUE(r.Page(c.Pages.size()).isEmpty());
        EXPECT_EQ(r.LastPage(), c.LastPage);
    }
}

TEST(ReportStoring, BlocksTakeTheirLinesAndEachOpeningClearsItsBlock) {
    Fresh r;
    // The second H+ replaces the first block's "T+alt".
    feed(r, {"H+", "T+alt", "H-", "H+", "T+Kopf", "NL", "H-", "S+", "T+Folge", "S-", "F+", "T+Fuss", "YY300",
             "F-"});
    EXPECT_EQ(r.HeaderLines(), (QStringList{"T+Kopf", "NL"}));
    EXPECT_EQ(r.FollowHeaderLines(), (QStringList{"T+Folge"}));
    EXPECT_EQ(r.FooterLines(), (QStringList{"T+Fuss", "YY300"}));
    // The header's "NL" advances by the body's line height.
    EXPECT_NEAR(r.BodyTop(), 10 + LH10, 1e-9);
    // An empty follow-page header leaves the later pages' body at the top margin.
    EXPECT_EQ(r.FollowBodyTop(), 10);
    // Nothing in the footer breaks a page, and "F-" returns to the body top.
    EXPECT_EQ(r.ReceivePage(), 0);
    EXPECT_NEAR(r.PosY(), r.BodyTop(), 1e-9);
}

TEST(ReportStoring, UnclosedHeaderKeepsTakingLines) {
    Fresh r;
    // S+ inside the still open header neither opens the follow-page header nor is stored.
    feed(r, {"H+", "T+a", "S+", "T+b"});
    EXPECT_EQ(r.HeaderLines(), (QStringList{"T+a", "T+b"}));
    EXPECT_TRUE(r.FollowHeaderLines().isEmpty());
}

struct EstimateCase {
    const char* Name;
    QStringList Lines;
    double PosY;
};

TEST(ReportStoring, PositionEstimate) {
    // Worked: "YY 12.5" reads " 12", so 10 + 12 = 22; Y+005 then Y-002 give 10 + 5 - 2 = 13; YY040
    // sets 50, MP marks it, YY100 sets 110, and RP returns to 50; MT020 makes YY010 land at 20 +
    // 10 = 30.
    const std::vector<EstimateCase> cases = {
        {"NL", {"NL"}, 10 + LH10},
        {"NL after an over-lined cell adds 0.5", {"TDLROU", "TL030x", "NL"}, 10 + LH10 + 0.5},
        {"TD without O adds nothing", {"TDLRU", "TL030x", "NL"}, 10 + LH10},
        {"O beyond character 6 does not count", {"TDLRU O", "TL030x", "NL"}, 10 + LH10},
        {"the extra space is used once", {"TDO", "T+x", "NL", "NL"}, 10 + 2 * LH10 + 0.5},
        {"LH adds 0.5 to the next NL", {"LH050", "NL"}, 10 + LH10 + 0.5},
        {"12-point body font", {"ZE012   Arial", "NL"}, 10 + 12 / 2.83 * 1.3},
        {"YY reads whole millimetres from characters 3 to 5", {"YY 12.5"}, 22},
        {"Y+ and Y-", {"Y+005", "Y-002"}, 13},
        {"MP and RP", {"YY040", "MP", "YY100", "RP"}, 50},
        {"MT moves what YY means", {"MT020", "YY010"}, 30},
        {"malformed numbers read 0", {"YYabc"}, 10},
        {"drawing codes leave the estimate", {"X+050", "XY10002000", "LL01000100", "RA100005", "T+x"}, 10},
    };
    for (const EstimateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh r;
        feed(r, c.Lines);
        EXPECT_NEAR(r.PosY(), c.PosY, 1e-9);
    }
}

TEST(ReportStoring, LhInTheHeaderChangesTheBodyStyle) {
    Fresh r;
    // LH inside the open header changes the body style, not the header's.
    feed(r, {"H+", "LH"});
    EXPECT_EQ(r.Style(secBody).ExtraSpace, 0.5);
    EXPECT_EQ(r.Style(secHeader).ExtraSpace, 0);
}

TEST(ReportStoring, FontAndCellFrameLinesAreCut) {
    Fresh r;
    // 8 characters of code and size plus 70 of name: 78, cut to 64.
    const QString longFont = QStringLiteral("ZE009   ") + QString(70, u'N');
    feed(r, {longFont, "TDLROU-extra"});
    EXPECT_EQ(r.Style(secBody).FontCommand, longFont.left(64));
    EXPECT_EQ(r.Style(secBody).CellLinesCommand, QStringLiteral("TDLROU-e"));
    // The size "009" still sets the line height after the cut.
    EXPECT_NEAR(r.Style(secBody).LineHeight, 9 / 2.83 * 1.3, 1e-9);
    // The O within the cell frame line's first six characters sets LineOver.
    EXPECT_TRUE(r.Style(secBody).LineOver);
}

// Lines until the first automatic break: the break comes after the first line that
// leaves the estimate below the bottom margin less three line heights.
int linesOnFirstPage(const QStringList& prefix) {
    Fresh r;
    feed(r, prefix);
    int n = 0;
    // The limit of 1000 ends the loop should no break come.
    while (r.ReceivePage() == 0 && n < 1000) {
        r.AddCommand(QStringLiteral("NL"));
        ++n;
    }
    EXPECT_EQ(r.Page(0).last(), QStringLiteral("NL")) << "the breaking line stays on its page";
    // The new page holds only its opening lines.
    EXPECT_EQ(r.Page(1), (QStringList{ZE10, "TD"}));
    return n;
}

TEST(ReportStoring, AutomaticBreakFollowsThePageHeight) {
    // Portrait: 10 + 58 × 4.594 = 276.4 is the first estimate above 297 - 10 - 13.78.
    EXPECT_EQ(linesOnFirstPage({}), 58);
    // Landscape: above 210 - 10 - 13.78 first after 39 lines.
    EXPECT_EQ(linesOnFirstPage({"ORL"}), 39);
    // A larger bottom margin breaks earlier: 297 - 40 - 13.78 = 243.2 after 51 lines.
    EXPECT_EQ(linesOnFirstPage({"MB040"}), 51);
}

TEST(ReportStoring, AutomaticBreakStartsTheBodyAtTheFollowHeaderEnd) {
    Fresh r;
    feed(r, {"H+", "NL", "NL", "H-", "S+", "NL", "S-"});
    // The header's two NL lines put the first page's body two line heights below the top margin.
    EXPECT_NEAR(r.BodyTop(), 10 + 2 * LH10, 1e-9);
    EXPECT_NEAR(r.FollowBodyTop(), 10 + LH10, 1e-9);
    EXPECT_NEAR(r.PosY(), r.BodyTop(), 1e-9);
    while (r.ReceivePage() == 0)
        r.AddCommand(QStringLiteral("NL"));
    // After an automatic break the estimate restarts at the follow-page body top, one line height
    // down, not at BodyTop.
    EXPECT_NEAR(r.PosY(), 10 + LH10, 1e-9);
}

TEST(ReportStoring, AutomaticBreaksStopAfterPage200) {
    Fresh r;
    // 13000 text lines with NL exceed 201 pages of 58 lines (11658), so the breaks reach past page
    // 200.
    for (int i = 0; i < 13000; ++i)
        feed(r, {"T+x", "NL"});
    EXPECT_EQ(r.LastPage(), 200);
    // The receiving page has moved past the last kept page.
    EXPECT_EQ(r.ReceivePage(), 201);
    EXPECT_FALSE(r.Page(200).isEmpty());
    // Drawing lines are dropped now, structural codes still act.
    const QStringList page200 = r.Page(200);
    // Of these, EMAM3 and T+weg are dropped, so mail mode stays 0; the title, orientation and
    // header opening still take effect, and the header takes no lines.
    feed(r, {"EMAM3", "T+weg", "PG", "TIEnde", "ORL", "H+", "T+kopf"});
    EXPECT_EQ(r.Page(200), page200);
    EXPECT_EQ(r.MailMode(), 0);
    EXPECT_EQ(r.Caption(), QStringLiteral("Ausgabe - Ende"));
    EXPECT_TRUE(r.Landscape());
    EXPECT_TRUE(r.InHeader());
    EXPECT_TRUE(r.HeaderLines().isEmpty());
}

TEST(ReportStoring, PgBeyondPage200StaysOnPage200UntilTheEstimateBreaksIt) {
    Fresh r;
    for (int i = 0; i < 250; ++i)
        feed(r, {QStringLiteral("T+p%1").arg(i), "PG"});
    EXPECT_EQ(r.LastPage(), 200);
    EXPECT_EQ(r.ReceivePage(), 200);
    const QStringList& last = r.Page(200);
    EXPECT_TRUE(last.contains(QStringLiteral("T+p200")));
    EXPECT_TRUE(last.contains(QStringLiteral("T+p249")));
    EXPECT_FALSE(r.Page(199).contains(QStringLiteral("T+p200")));
    // Every "PG" there adds the page start lines once more.
    EXPECT_EQ(last.count(ZE10), 51);
    // NL lines until the estimate itself breaks page 200.
    while (r.ReceivePage() == 200)
        r.AddCommand(QStringLiteral("NL"));
    const qsizetype size = r.Page(200).size();
    r.AddCommand(QStringLiteral("T+weg"));
    // The text sent after that break is dropped.
    EXPECT_EQ(r.Page(200).size(), size);
}

TEST(ReportStoring, TitleIsCutTo200Characters) {
    Fresh r;
    // 250 characters; only the first 200 are kept, 150 a's and 50 b's.
    const QString title = QString(150, u'a') + QString(100, u'b');
    r.AddCommand(QStringLiteral("TI") + title);
    EXPECT_EQ(r.Title(), title.left(200));
    EXPECT_EQ(r.Caption(), QStringLiteral("Ausgabe - ") + title.left(200));
}

TEST(ReportStoring, Orientation) {
    Fresh r;
    // Code and orientation letter are matched regardless of case, and a letter other than L or P
    // leaves the orientation as it was.
    r.AddCommand(QStringLiteral("ORl"));
    EXPECT_TRUE(r.Landscape());
    EXPECT_EQ(r.PageHeight(), 210);
    EXPECT_EQ(r.PageWidth(), 297);
    r.AddCommand(QStringLiteral("ORX"));
    EXPECT_TRUE(r.Landscape());
    r.AddCommand(QStringLiteral("orP"));
    EXPECT_FALSE(r.Landscape());
    EXPECT_EQ(r.PageHeight(), 297);
}

TEST(ReportStoring, MailLines) {
    Fresh r;
    // A lowercase code is still recognised.
    feed(r, {"emDAhans@example.org", "EMAM3"});
    EXPECT_EQ(r.MailRecipient(), QStringLiteral("hans@example.org"));
    EXPECT_EQ(r.MailMode(), 3);
    // The two letters after the code are compared as they stand.
    Fresh s;
    // Here the letters after EM do not match, so neither field is set.
    feed(s, {"EMdahans@example.org", "EMam3", "EMSAich@example.org"});
    EXPECT_TRUE(s.MailRecipient().isEmpty());
    EXPECT_EQ(s.MailMode(), 0);
    // Sender and subject are known only once the page is drawn.
    EXPECT_TRUE(s.MailSender().isEmpty());
    // Page 0 holds the two opening lines and all three EM lines, whether or not they were
    // recognised.
    EXPECT_EQ(s.Page(0).size(), 5);
}

} // namespace

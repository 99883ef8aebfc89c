// Report files: the exact bytes of a save, what loading stores, every line end, the page
// limit, and saves that fail without touching the old file.
#include "acquisition/reports/ReportFile.h"
#include "acquisition/reports/ReportEngine.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The cell frame line with its four trailing spaces and the 10-point Arial font line are the two
// lines a reset report puts at the start of page 0, and the two that every expected page 0 below
// begins with.
const QString TD4 = QStringLiteral("TD    ");
const QString ZE10 = QStringLiteral("ZE010   Arial");

// Resets in its constructor so the engine holds only its opening lines; the list overload then
// feeds each line through AddCommand in order.
struct Fresh : TReportEngine {
    Fresh() { ResetReport(); }
    explicit Fresh(const QStringList& lines) : Fresh() {
        for (const QString& l : lines)
            AddCommand(l);
    }
};

// The header, follow-page header and footer blocks as a save writes them, each line ended by CR
// LF; set against twoPageReport, each of ä, ß and € comes out as one byte.
const QByteArray Blocks = "H+\r\nT+Kopf \xE4\r\nH-\r\nS+\r\nT+Folge\r\nS-\r\nF+\r\nT+Fu\xDF \x80\r\nF-\r\n";

// Title, all three blocks and two body texts split by PG0290, which asks for 290 mm; a 297 mm page
// starting at a 10 mm top margin cannot leave that much, so page 1 opens.
QStringList twoPageReport() {
    return {"TITitel", "H+",          QStringLiteral("T+Kopf ä"), "H-", "S+",           "T+Folge",
            "S-",      "F+",          QStringLiteral("T+Fuß €"),  "F-", "T+Seite eins", "NL",
            "PG0290",  "T+Seite zwei"};
}

class ReportFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // Returns the saved file's bytes so each test compares the exact output; a failed save prints
    // the engine's error text.
    QByteArray Save(const TReportEngine& r, const QString& name) {
        QString error;
        EXPECT_TRUE(SaveReportFile(r, Path(name), error)) << error.toStdString();
        return testutil::ReadAll(Path(name));
    }
    // Resets first, so loaded lines land on the opening lines alone and not after whatever the
    // engine held.
    void Load(TReportEngine& r, const QString& name) {
        r.ResetReport();
        QString error;
        EXPECT_TRUE(LoadReportFile(r, Path(name), error)) << error.toStdString();
    }
    // Removed with the fixture, taking every written file with it.
    QTemporaryDir Dir;
};

} // namespace

// Six block markers with nothing between them, page 0's two opening lines, and one PG closing the
// only page: nine lines.
TEST_F(ReportFileTest, EmptyReportIsNineLines) {
    Fresh r;
    EXPECT_EQ(Save(r, "leer.pmt"),
              QByteArray("H+\r\nH-\r\nS+\r\nS-\r\nF+\r\nF-\r\nTD    \r\nZE010   Arial\r\nPG\r\n"));
    // The same after loading an empty file.
    testutil::WriteAll(Path("nichts.pmt"), {});
    // Load resets r before reading, so an empty file leaves the reset state.
    Load(r, "nichts.pmt");
    EXPECT_EQ(Save(r, "leer2.pmt"), Save(r, "leer.pmt"));
}

TEST_F(ReportFileTest, SaveLoadSaveKeepsEveryLineInOrder) {
    Fresh r(twoPageReport());
    // Page 1 opens with the body font and then the style's cell frame line "TD", without trailing
    // spaces; PG0290 comes back as a bare PG.
    const QByteArray first = Save(r, "a.pmt");
    // Blocks, then each page with the lines the engine put at its start; title and the
    // kind of page break are gone.
    EXPECT_EQ(first, Blocks + "TD    \r\nZE010   Arial\r\nT+Seite eins\r\nNL\r\nPG\r\n"
                              "ZE010   Arial\r\nTD\r\nT+Seite zwei\r\nPG\r\n");

    Fresh loaded;
    Load(loaded, "a.pmt");
    // The file's PG between the two pages gives the loaded report its page 1.
    EXPECT_EQ(loaded.LastPage(), 1);
    EXPECT_TRUE(loaded.Title().isEmpty());
    // With no title line in the file the caption stays at its default.
    EXPECT_EQ(loaded.Caption(), QStringLiteral("AUSGABE"));
    EXPECT_EQ(loaded.HeaderLines(), (QStringList{QStringLiteral("T+Kopf ä")}));
    EXPECT_EQ(loaded.FooterLines(), (QStringList{QStringLiteral("T+Fuß €")}));
    // Loading stores through the engine again, so each page gets its opening lines once
    // more before the file's own; the file's "TD    " on page 0 is now the body's last
    // cell frame line, which the next page starts with.
    EXPECT_EQ(Save(loaded, "b.pmt"),
              Blocks + "TD    \r\nZE010   Arial\r\nTD    \r\nZE010   Arial\r\nT+Seite eins\r\nNL\r\nPG\r\n"
                       "ZE010   Arial\r\nTD    \r\nZE010   Arial\r\nTD\r\nT+Seite zwei\r\nPG\r\n");
}

TEST_F(ReportFileTest, AnyLineEndLoadsTheSameLines) {
    const QByteArray lines[] = {"EMDAdu@example.org", "EMAM3", "T+\xE4\x80", "NL", "PG", "T+b"};
    struct Case {
        const char* Name;
        QByteArray Sep;
        bool EndAfterLast;
    };
    QList<QStringList> seen;
    for (const Case& c : {Case{"CR LF", "\r\n", true}, Case{"LF", "\n", true}, Case{"CR", "\r", true},
                          Case{"CR LF, none after the last", "\r\n", false}, Case{"mixed", "", true}}) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes;
        int i = 0;
        for (const QByteArray& l : lines) {
            // In the mixed case the endings cycle CR LF, LF, CR, so the six lines use each of them
            // twice.
            const QByteArray sep = c.Sep.isEmpty() ? QList<QByteArray>{"\r\n", "\n", "\r"}[i++ % 3] : c.Sep;
            bytes += l;
            // The element's address marks the last line, so only the final separator is left out
            // in the "none after the last" case.
            if (c.EndAfterLast || &l != &lines[std::size(lines) - 1]) bytes += sep;
        }
        testutil::WriteAll(Path("f.pmt"), bytes);
        Fresh r;
        Load(r, "f.pmt");
        // The EM lines set the mail fields and are still stored on page 0 (see the next
        // expectation).
        EXPECT_EQ(r.MailMode(), 3);
        EXPECT_EQ(r.MailRecipient(), QStringLiteral("du@example.org"));
        EXPECT_EQ(r.LastPage(), 1);
        EXPECT_EQ(r.Page(0),
                  (QStringList{TD4, ZE10, "EMDAdu@example.org", "EMAM3", QStringLiteral("T+ä€"), "NL"}));
        // The PG puts the last text on page 1, after that page's opening lines.
        EXPECT_EQ(r.Page(1), (QStringList{ZE10, "TD", "T+b"}));
    }
}

TEST_F(ReportFileTest, LandscapeReportComesBackPortraitWithItsPages) {
    // 45 text lines with NL are more than the 39 a landscape page holds but fewer than the 58 a
    // portrait page holds.
    QStringList lines{"ORL"};
    for (int i = 0; i < 45; ++i)
        lines << "T+x"
              << "NL";
    Fresh r(lines);
    ASSERT_TRUE(r.Landscape());
    ASSERT_EQ(r.LastPage(), 1); // broken by the landscape height
    const int onSecond = int(r.Page(1).count("T+x"));
    // ORL is not stored on a page, so the file keeps no orientation.
    Save(r, "quer.pmt");

    Fresh loaded;
    Load(loaded, "quer.pmt");
    EXPECT_FALSE(loaded.Landscape());
    EXPECT_EQ(loaded.PageHeight(), 297);
    // The portrait height would hold all of it on one page; the file's page end keeps two.
    EXPECT_EQ(loaded.LastPage(), 1);
    EXPECT_EQ(loaded.Page(1).count("T+x"), onSecond);
    EXPECT_EQ(loaded.Page(0).count("T+x"), 45 - onSecond);
}

TEST_F(ReportFileTest, PagesBeyondTheLastGoOntoIt) {
    QByteArray bytes = "H+\r\nH-\r\nS+\r\nS-\r\nF+\r\nF-\r\n";
    for (int n = 0; n < 205; ++n)
        bytes += "T+Seite " + QByteArray::number(n) + "\r\nPG\r\n";
    testutil::WriteAll(Path("lang.pmt"), bytes);
    Fresh r;
    Load(r, "lang.pmt");
    EXPECT_EQ(r.LastPage(), ReportMaxPage);
    EXPECT_EQ(r.Page(199).filter(QStringLiteral("T+")), (QStringList{"T+Seite 199"}));
    // Pages from the file beyond the last are stored on page 200.
    EXPECT_EQ(r.Page(200).filter(QStringLiteral("T+")),
              (QStringList{"T+Seite 200", "T+Seite 201", "T+Seite 202", "T+Seite 203", "T+Seite 204"}));
    const QByteArray saved = Save(r, "wieder.pmt");
    // One PG per page 0 to 200; the file's PG lines are not stored as lines, so page 200 holds
    // none of its own.
    EXPECT_EQ(saved.count("PG\r\n"), 201);
    // Each "PG" there still starts the page anew with the opening lines.
    EXPECT_TRUE(saved.endsWith("T+Seite 204\r\nZE010   Arial\r\nTD\r\nPG\r\n"));
}

TEST_F(ReportFileTest, MissingFileIsAnErrorAndStoresNothing) {
    Fresh r;
    QString error;
    EXPECT_FALSE(LoadReportFile(r, Path("fehlt.pmt"), error));
    EXPECT_FALSE(error.isEmpty());
    // A failed load stores nothing: page 0 keeps only its opening lines.
    EXPECT_EQ(r.Page(0), (QStringList{TD4, ZE10}));
}

namespace {

// Saves as an unprivileged user when the test runs as root, whom folder permissions do
// not stop; the child reports the error text through a pipe.
bool saveAsUser(const TReportEngine& r, const QString& file, QString& error) {
    // Anyone but root is stopped by folder permissions, so no child is needed.
    if (::geteuid() != 0) return SaveReportFile(r, file, error);
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    // Child: it only writes, so it closes the read end.
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first, because after setuid gives up root, setgid is no longer permitted;
        // exit 3 marks that the change failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        QString e;
        const bool ok = SaveReportFile(r, file, e);
        const QByteArray b = e.toUtf8();
        // Exit 4 marks a failed report of the error text; 0 and 1 carry the save's own result.
        if (::write(fds[1], b.constData(), size_t(b.size())) < 0) ::_exit(4);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    error = QString::fromUtf8(text);
    // A signal or exit code 3 or 4 means the child failed around the save, not in it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "child status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(ReportFileTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
    // Lets others read and search the temporary folder, so the unprivileged child can reach "ro"
    // inside it.
    QFile::setPermissions(Dir.path(), QFile::permissions(Dir.path()) | QFile::ReadOther | QFile::ExeOther);
    ASSERT_TRUE(QDir(Dir.path()).mkdir("ro"));
    const QString file = Path("ro/alt.pmt");
    testutil::WriteAll(file, "alter Inhalt\r\n");
    // No one may write in "ro", so no file can be created or replaced there; the old file stays
    // readable.
    QFile::setPermissions(Path("ro"),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    Fresh r(twoPageReport());
    QString error;
    EXPECT_FALSE(saveAsUser(r, file, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testutil::ReadAll(file), QByteArray("alter Inhalt\r\n"));
    // No temporary file left beside the old one.
    EXPECT_EQ(QDir(Path("ro")).entryList(QDir::Files), QStringList{"alt.pmt"});
    // Gives the owner write permission back so the temporary folder can be removed.
    QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ReportFileTest, WriteThatFailsHalfWayKeepsTheOldFile) {
    const QString file = Path("alt.pmt");
    testutil::WriteAll(file, "alter Inhalt\r\n");
    QStringList lines;
    // 200 text lines make the saved text far longer than the 100-byte limit set below.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("T+Zeile %1").arg(i);
    Fresh r(lines);

    // The system lets no file of this process grow beyond 100 bytes for a moment.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = SaveReportFile(r, file, error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testutil::ReadAll(file), QByteArray("alter Inhalt\r\n"));
    // No temporary file left in the folder.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"alt.pmt"});
}

TEST_F(ReportFileTest, FilesBeyondTheBoundsAreRefusedWithoutStoringALine) {
    struct Case {
        const char* Name;
        QByteArray Piece; // repeated
        qint64 Count;
        // Whether the file lies within both bounds and must be read whole.
        bool Read;
    };
    // The CR LF case stays within the line bound with exactly as many endings as the bound:
    // counted as two each, they would exceed it. Lone CRs are counted like LFs: one more than the
    // bound is refused.
    const qint64 lines = ReportFileMaxLines, bytes = ReportFileMaxBytes;
    for (const Case& c :
         {Case{"as many LF as the line bound", "\n", lines, true},
          Case{"one LF more", "\n", lines + 1, false}, Case{"CR LF ends one line", "x\r\n", lines, true},
          Case{"lone CR", "\r", lines + 1, false},
          Case{"one line as long as the byte bound", "x", bytes, true},
          Case{"one byte more", "x", bytes + 1, false}}) {
        SCOPED_TRACE(c.Name);
        {
            QFile f(Path("gross.pmt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Written in blocks of 65536 pieces so no file-sized buffer is built; the remainder
            // follows the last full block.
            const QByteArray block = c.Piece.repeated(1 << 16);
            qint64 left = c.Count;
            for (; left >= (1 << 16); left -= 1 << 16)
                ASSERT_EQ(f.write(block), block.size());
            ASSERT_EQ(f.write(c.Piece.repeated(left)), c.Piece.size() * left);
        }
        QByteArray read;
        QString error;
        const TReportRead result = ReadReportFile(Path("gross.pmt"), read, error);
        EXPECT_EQ(result, c.Read ? TReportRead::Read : TReportRead::TooLarge);
        if (c.Read) {
            EXPECT_EQ(read.size(), c.Piece.size() * c.Count);
            continue;
        }
        // A refused file yields no bytes and the system's text for EFBIG.
        EXPECT_TRUE(read.isEmpty());
        EXPECT_EQ(error, qt_error_string(EFBIG));
        // Loading it leaves the report as it was.
        Fresh r({"T+vorher"});
        EXPECT_FALSE(LoadReportFile(r, Path("gross.pmt"), error));
        EXPECT_EQ(r.Page(0), (QStringList{TD4, ZE10, "T+vorher"}));
    }
}

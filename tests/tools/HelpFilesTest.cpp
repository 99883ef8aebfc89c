// The help files of the program folder: each one a real PDF that poppler reads, holding
// the texts of its window; and the renderer that makes them, which must paginate
// without losing or repeating a line and number every page.
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <ostream>
#include <vector>

namespace {

struct ToolRun {
    bool Started = false;
    int ExitCode = -1;
    QString Out;
    QString Err;
};

ToolRun RunTool(const QString& program, const QStringList& args) {
    // Generous: the renderer runs much slower under the sanitizers.
    const testutil::ProcessRun p = testutil::RunProcess(program, args, 180000);
    return {p.Started, p.ExitCode, QString::fromUtf8(p.Out),
            p.Error.isEmpty() ? QString::fromUtf8(p.Err) : p.Error};
}

// Page count as pdfinfo reads it; 0 when pdfinfo does not take the file for a PDF.
int PageCount(const QString& pdf) {
    const ToolRun r = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(r.Started) << "pdfinfo: " << r.Err.toStdString();
    if (r.ExitCode != 0) return 0;
    const auto m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(r.Out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of the file (or of one page), with every run of white space made one
// blank, so that a phrase is found wherever the layout broke its line.
QString PdfText(const QString& pdf, int page = 0) {
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    const ToolRun r = RunTool(QStringLiteral("pdftotext"), args);
    EXPECT_TRUE(r.Started) << "pdftotext: " << r.Err.toStdString();
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    return r.Out.simplified();
}

struct HelpCase {
    const char* File;
    std::vector<const char*> Texts; // the window's caption or key texts, and the page footer
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.File;
}

const HelpCase kHelpCases[] = {
    {"kovin.pdf", {"K O V I N", "Datentabelle", "Daten aktiv", "Vorlagedatei nicht gefunden", "Seite 1 von"}},
    {"kovin_GB.pdf", {"K O V I N", "Data table", "Daten aktiv", "Page 1 of"}},
    {"Konfiguration.pdf",
     {"Programmkonfiguration", "O2 Aktivitätsgrenze", "Neue Einstellungen speichern ?", "Seite 1 von"}},
    {"Konfiguration_GB.pdf", {"Program configuration", "Allow bonus calculation", "Page 1 of"}},
    {"Tabelle.pdf", {"Maximal Datensätze", "Nur Betrieb", "Fehler beim Öffnen der Datei:", "Seite 1 von"}},
    {"Tabelle_GB.pdf", {"Maximum records", "Import from MiraNT files", "Page 1 of"}},
    {"Schnittstelle.pdf",
     {"Dateneingang", "Schnittstelle manuell", "comports.ini", "/dev/ttyUSB0", "Seite 1 von"}},
    {"Schnittstelle_GB.pdf", {"Data input", "TCP On", "KOVIN_COMPORT_TABLE", "/dev/ttyUSB0", "Page 1 of"}},
    {"Diagramm.pdf", {"Gehe zum Anfang", "Zeitmaßstab /Seite", "Autorefresh", "Seite 1 von"}},
    {"Diagramm_GB.pdf", {"Go to the beginning", "Time scale /page", "Mixed Units in file", "Page 1 of"}},
    {"Profil.pdf", {"Profilverwaltung", "Neues Profil", "existiert schon", "Seite 1 von"}},
    {"Profil_GB.pdf", {"Profile manager", "Diagram profile", "Page 1 of"}},
};

class HelpFileTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpFileTest, IsAReadablePdfWithTheTextsOfItsWindow) {
    const QString pdf = QStringLiteral(KOVIN_BIN_DIR "/Hilfe/") + QString::fromUtf8(GetParam().File);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    EXPECT_GE(PageCount(pdf), 1);
    const QString text = PdfText(pdf);
    for (const char* wanted : GetParam().Texts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << "missing: " << wanted;
}

INSTANTIATE_TEST_SUITE_P(ProgramFolder, HelpFileTest, ::testing::ValuesIn(kHelpCases), [](const auto& test) {
    return QString::fromUtf8(test.param.File).replace(u'.', u'_').toStdString();
});

TEST(HelpRenderer, PaginatesWithoutLosingOrRepeatingAWordAndNumbersEveryPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Paragraphs of one to six lines and a table with cells of several lines, every
    // word unique, so that a line dropped or drawn twice at a page end shows.
    QString md = QStringLiteral("# Probefenster\n\n");
    int words = 0;
    auto addWords = [&](QString& to, const char* prefix, int n, int count) {
        for (int k = 0; k < count; ++k, ++words)
            to += QStringLiteral(" %1%2x%3").arg(QLatin1String(prefix)).arg(n).arg(k);
    };
    for (int n = 0; n < 36; ++n) {
        addWords(md, "p", n, 14 * (n % 6 + 1));
        md += QStringLiteral("\n\n");
    }
    md += QStringLiteral("| Meldung | Bedeutung |\n|---|---|\n");
    for (int n = 0; n < 24; ++n) {
        md += QStringLiteral("| Zeile");
        addWords(md, "a", n, 3);
        md += QStringLiteral(" |");
        addWords(md, "b", n, 10 * (n % 4 + 1));
        md += QStringLiteral(" |\n");
    }
    const QString src = dir.filePath(QStringLiteral("probe.md"));
    testutil::WriteAll(src, md.toUtf8());

    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "German");
        const QString pdf =
            dir.filePath(english ? QStringLiteral("probe_GB.pdf") : QStringLiteral("probe.pdf"));
        QStringList args{src, pdf};
        if (english) args.prepend(QStringLiteral("--english"));
        const ToolRun r = RunTool(QStringLiteral(KOVIN_MAKEHELP), args);
        ASSERT_TRUE(r.Started) << r.Err.toStdString();
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();

        const int pages = PageCount(pdf);
        ASSERT_GE(pages, 3);
        std::map<QString, int> seen;
        static const QRegularExpression word(QStringLiteral("\\b[pab]\\d+x\\d+\\b"));
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfText(pdf, page);
            // The title line on every page, and the title not a second time in the body.
            EXPECT_EQ(text.count(QStringLiteral("Probefenster")), 1) << "page " << page;
            const QString footer =
                english ? QStringLiteral("Page %1 of %2") : QStringLiteral("Seite %1 von %2");
            EXPECT_TRUE(text.contains(footer.arg(page).arg(pages))) << "page number on page " << page;
            for (auto it = word.globalMatch(text); it.hasNext();)
                ++seen[it.next().captured(0)];
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(words));
        for (const auto& [w, count] : seen)
            EXPECT_EQ(count, 1) << w.toStdString();
    }
}

TEST(HelpRenderer, MissingSourceFailsAndLeavesNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("Hilfe/none.pdf"));
    const ToolRun r = RunTool(QStringLiteral(KOVIN_MAKEHELP), {dir.filePath(QStringLiteral("none.md")), pdf});
    ASSERT_TRUE(r.Started) << r.Err.toStdString();
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

} // namespace

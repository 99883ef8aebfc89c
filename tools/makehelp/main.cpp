// Renders one help source (Markdown) into one A4 PDF with a title line at the top and
// the page number at the bottom of every page.
//
//   kovin_makehelp [--english] <source> <output.pdf>
//
// The first line of the source, when it is a "# " heading, is the title; it goes into
// the title line and the PDF's metadata instead of the body.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextLayout>
#include <QTextTable>

#include <cstdio>
#include <optional>
#include <set>
#include <utility>

namespace {

constexpr int kResolution = 1200;
// Page geometry in millimetres on A4 (210 x 297).
constexpr double kLeft = 20, kRight = 20;
constexpr double kHeaderTop = 12, kHeaderRule = 19;
constexpr double kBodyTop = 25, kBodyBottom = 297 - 22;
constexpr double kFooterTop = 297 - 16;

double Px(double mm) {
    return mm * kResolution / 25.4;
}

QFont HelpFont(double pointSize, bool bold = false) {
    QFont f;
    // fontconfig maps Arial onto Liberation Sans; naming both keeps either choice.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

void Fail(const QString& text) {
    std::fprintf(stderr, "kovin_makehelp: %s\n", qPrintable(text));
}

struct Source {
    QString Title;
    QString Body;
};

bool ReadSource(const QString& fileName, Source& out) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot read %1: %2").arg(fileName, f.errorString()));
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QLatin1String("# "))) {
        const qsizetype end = text.indexOf(u'\n');
        out.Title = text.mid(2, end < 0 ? -1 : end - 2).trimmed();
        text = end < 0 ? QString() : text.mid(end + 1);
    }
    if (out.Title.isEmpty()) out.Title = QFileInfo(fileName).completeBaseName();
    out.Body = text;
    return true;
}

void DrawTitleLine(QPainter& p, const QString& title, double pageWidth) {
    const QRectF band(Px(kLeft), Px(kHeaderTop), pageWidth - Px(kLeft) - Px(kRight),
                      Px(kHeaderRule - kHeaderTop));
    p.setPen(Qt::black);
    p.setFont(HelpFont(11, true));
    p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(HelpFont(9));
    p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("KOVIN"));
    p.setPen(QPen(Qt::black, Px(0.25)));
    p.drawLine(QPointF(band.left(), Px(kHeaderRule)), QPointF(band.right(), Px(kHeaderRule)));
}

void DrawPageNumber(QPainter& p, int page, int pages, bool english, double pageWidth) {
    const QRectF band(Px(kLeft), Px(kFooterTop), pageWidth - Px(kLeft) - Px(kRight), Px(6));
    p.setPen(Qt::black);
    p.setFont(HelpFont(9));
    const QString text = english ? QStringLiteral("Page %1 of %2").arg(page).arg(pages)
                                 : QStringLiteral("Seite %1 von %2").arg(page).arg(pages);
    p.drawText(band, Qt::AlignHCenter | Qt::AlignTop, text);
}

// Markdown tables come with the double-ruled look of HTML; help tables read better as
// one thin grid across the page with a shaded title row, repeated on every page.
void StyleTables(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat fmt = table->format();
            fmt.setBorderCollapse(true);
            fmt.setBorder(1);
            fmt.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            fmt.setBorderBrush(QColor(128, 128, 128));
            fmt.setCellSpacing(0);
            fmt.setCellPadding(4);
            fmt.setHeaderRowCount(1);
            table->setFormat(fmt);
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(0, c);
                QTextCharFormat cf = cell.format();
                cf.setBackground(QColor(230, 230, 230));
                cell.setFormat(cf);
            }
        }
        StyleTables(child);
    }
}

// Room above the headings, so that sections stand apart; and code lines that may wrap,
// so that a long path is never cut off at the right margin.
void StyleBlocks(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat fmt = block.blockFormat();
        const int level = fmt.headingLevel();
        if (level == 0 && !fmt.nonBreakableLines()) continue;
        if (level > 0) {
            fmt.setTopMargin(level <= 2 ? 14 : 9);
            fmt.setBottomMargin(4);
        }
        fmt.setNonBreakableLines(false);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(fmt);
    }
}

// Page breaks the way a short help text reads best, and without a flaw of the layout:
// it splits paragraphs at a page end, but drawing a page then also draws the split
// paragraph's last line above it, hidden by the clip yet found by search and copy.
// So every paragraph (also in lists and table cells) stays on one page, a table row
// goes over whole, and a heading goes over with what follows it.
class PageBreaker {
public:
    // `pxScale` is what the layout multiplies pixel lengths (paddings) by on the writer.
    PageBreaker(QTextDocument& doc, double pageHeight, double pxScale)
        : FDoc(doc), FLayout(doc.documentLayout()), FPageHeight(pageHeight), FPxScale(pxScale) {}

    void Run() {
        for (int pass = 0; pass < 1000; ++pass) {
            FLayout->documentSize(); // lays the document out anew after a change
            bool changed = false;
            for (QTextBlock block = FDoc.begin(); block.isValid() && !changed; block = block.next())
                changed = IsHeading(block) ? KeepWithNext(block) : KeepTogether(block);
            if (!changed) return;
        }
    }

private:
    static bool IsHeading(const QTextBlock& b) { return b.blockFormat().headingLevel() > 0; }

    int PageOf(double y) const { return static_cast<int>(y / FPageHeight); }
    double FirstLineTop(const QTextBlock& b) const {
        const QTextLayout* l = b.layout();
        const double top = FLayout->blockBoundingRect(b).top();
        return l && l->lineCount() > 0 ? top + l->lineAt(0).y() : top;
    }

    static bool HasBreak(const QTextBlock& b) {
        return b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    }
    static void SetBreak(const QTextBlock& b, bool on) {
        QTextBlockFormat fmt = b.blockFormat();
        const auto policy = fmt.pageBreakPolicy();
        fmt.setPageBreakPolicy(on ? policy | QTextFormat::PageBreak_AlwaysBefore
                                  : policy & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(fmt);
    }

    bool BreakBefore(QTextBlock b) {
        // The headings right above go with it.
        for (QTextBlock prev = b.previous(); prev.isValid() && IsHeading(prev); prev = prev.previous())
            b = prev;
        if (HasBreak(b)) return false;
        SetBreak(b, true);
        return true;
    }

    bool BreakBefore(QTextTable* table) {
        const QTextBlock first = FDoc.findBlock(table->firstPosition());
        if (const QTextBlock prev = first.previous(); prev.isValid() && IsHeading(prev))
            return BreakBefore(first);
        QTextTableFormat fmt = table->format();
        if (fmt.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) return false;
        fmt.setPageBreakPolicy(fmt.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        table->setFormat(fmt);
        return true;
    }

    // A heading last on its page goes over to what follows it; a break set before that
    // moves up to the heading, or the two would land on separate pages again.
    bool KeepWithNext(const QTextBlock& heading) {
        const QTextBlock next = heading.next();
        if (!next.isValid() || HasBreak(heading) ||
            PageOf(FirstLineTop(heading)) == PageOf(FirstLineTop(next)))
            return false;
        if (QTextTable* table = QTextCursor(next).currentTable()) {
            QTextTableFormat fmt = table->format();
            fmt.setPageBreakPolicy(fmt.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            table->setFormat(fmt);
        }
        if (HasBreak(next)) SetBreak(next, false);
        SetBreak(heading, true);
        return true;
    }

    bool KeepTogether(const QTextBlock& block) {
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() < 2) return false;
        const QTextLine last = lines->lineAt(lines->lineCount() - 1);
        const double from = FirstLineTop(block);
        const double to = FLayout->blockBoundingRect(block).top() + last.y() + last.height();
        if (to - from >= FPageHeight) return false; // longer than a page: it has to be split
        const int page = PageOf(from);
        if (page == PageOf(to - 1)) return false;

        QTextTable* table = QTextCursor(block).currentTable();
        if (!table) return BreakBefore(block);
        // A page break inside a cell breaks the table; the layout itself takes a whole
        // row over once no cell's first line fits any more. So the row above grows by
        // the rest of the page; for the title row and the first row the table goes over.
        const QTextTableCell cell = table->cellAt(block.position());
        const int row = cell.row();
        if (row <= table->format().headerRowCount()) return BreakBefore(table);
        if (!FPushedRows.insert({table->firstPosition(), row}).second) return false;
        const double rowTop = FLayout->blockBoundingRect(FDoc.findBlock(cell.firstPosition())).top();
        const double push = ((page + 1) * FPageHeight - rowTop) / FPxScale + 2;
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell above = table->cellAt(row - 1, c);
            QTextTableCellFormat fmt = above.format().toTableCellFormat();
            const double padding = fmt.hasProperty(QTextFormat::TableCellBottomPadding)
                                       ? fmt.bottomPadding()
                                       : table->format().cellPadding();
            fmt.setBottomPadding(padding + push);
            above.setFormat(fmt);
        }
        return true;
    }

    QTextDocument& FDoc;
    QAbstractTextDocumentLayout* FLayout;
    double FPageHeight;
    double FPxScale;
    std::set<std::pair<int, int>> FPushedRows; // (table start, row)
};

bool Render(const Source& src, const QString& outName, bool english) {
    QDir().mkpath(QFileInfo(outName).absolutePath());
    // Written aside and moved into place at the end, so a failed run never leaves a
    // half-written file that the build would take as up to date.
    QSaveFile out(outName);
    if (!out.open(QIODevice::WriteOnly)) {
        Fail(QStringLiteral("cannot write %1: %2").arg(outName, out.errorString()));
        return false;
    }
    QPdfWriter writer(&out);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(src.Title);
    writer.setCreator(QStringLiteral("KOVIN"));

    const double pageWidth = Px(210);
    const QSizeF body(pageWidth - Px(kLeft) - Px(kRight), Px(kBodyBottom - kBodyTop));

    QTextDocument doc;
    // Laid out for the writer itself: fonts take its resolution, and the layout scales
    // its pixel lengths (indents, spacing) from screen pixels to it.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(HelpFont(10));
    doc.setUseDesignMetrics(true);
    doc.setMarkdown(src.Body);
    StyleTables(doc.rootFrame());
    StyleBlocks(doc);
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(0);
    doc.rootFrame()->setFrameFormat(root);
    doc.setPageSize(body);
    PageBreaker(doc, body.height(), writer.logicalDpiY() / 96.0).Run();
    const int pages = doc.pageCount();

    QPainter p;
    if (!p.begin(&writer)) {
        Fail(QStringLiteral("cannot start the PDF %1").arg(outName));
        return false;
    }
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        DrawTitleLine(p, src.Title, pageWidth);
        DrawPageNumber(p, page + 1, pages, english, pageWidth);
        p.save();
        const QRectF clip(0, page * body.height(), body.width(), body.height());
        p.translate(Px(kLeft), Px(kBodyTop) - clip.top());
        p.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // The layout draws every line that touches the clip, and the first line of the
        // next page starts exactly at its bottom: it would land hidden, but found by
        // search and copy, on this page too.
        ctx.clip = clip.adjusted(0, 1, 0, -1);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    }
    if (!p.end() || !out.commit()) {
        Fail(QStringLiteral("cannot finish %1: %2").arg(outName, out.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Runs in the build, where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Build machines often have no runtime folder, and Qt warns about it on every run.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.emplace().isValid())
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    const bool english = args.removeAll(QStringLiteral("--english")) > 0;
    if (args.size() != 2) {
        Fail(QStringLiteral("usage: kovin_makehelp [--english] <source> <output.pdf>"));
        return 2;
    }
    Source src;
    if (!ReadSource(args[0], src)) return 1;
    return Render(src, args[1], english) ? 0 : 1;
}

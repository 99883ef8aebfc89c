#include "acquisition/reports/TextGridWriter.h"

#include "acquisition/reports/ReportEngine.h"
#include "common/Helpers.h"

namespace {
constexpr int LastGridLine = 700;
constexpr int LastStartColumn = 100;
} // namespace

int TTextGridWriter::ColumnOf(double X) {
    return RoundEven(X / 210 * 100);
}

void TTextGridWriter::WriteTextCell(TReportEngine& Report, int Mode, const QString& Text, double X, double,
                                    double Width) {
    if (Report.Target() != TOutputTarget::MailText) return;
    const int column = ColumnOf(X);
    const int line = Report.TextLine();
    if (line < 0 || line > LastGridLine || column < 1 || column > LastStartColumn) return;
    while (Report.TextLines().size() <= line)
        Report.TextLines().append(QString());
    QString s = Report.TextLines()[line];
    if (Mode == 0) {
        s = PutAt(Text, s, column, 0);
    } else {
        const int wc = ColumnOf(Width);
        s = PutAt(QString(), s, column, wc);
        if (Mode == 1) {
            // A left-aligned text runs on into the next cells' columns.
            s = PutAt(Text, s, column, 0);
        } else {
            // Centred and right-aligned texts stay inside their cell, as on paper: a text
            // longer than the cell shows its middle or its end, a cell of no width nothing.
            const int n = int(Text.size());
            int start = Mode == 3 ? column + wc - n : column + (wc - n) / 2;
            QString shown = Text;
            if (start < column) {
                shown = shown.mid(column - start);
                start = column;
            }
            shown = shown.left(std::max(0, column + wc - start));
            if (!shown.isEmpty()) s = PutAt(shown, s, start, int(shown.size()));
        }
    }
    Report.TextLines()[line] = s;
}

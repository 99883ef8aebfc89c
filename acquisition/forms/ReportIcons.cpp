/*
 * Maps each tool-bar glyph of the report window to the file name of its SVG picture and hands that
 * name to the shared icon-resource helpers, both as a resource path and as a ready icon. fileOf is
 * the one table of names, so a new enumerator needs a case there.
 */
#include "acquisition/forms/ReportIcons.h"
#include "acquisition/forms/IconResources.h"

namespace {

QString fileOf(TReportGlyph g) {
    switch (g) {
    case TReportGlyph::Close:
        return QStringLiteral("report-close.svg");
    case TReportGlyph::Back:
        return QStringLiteral("report-back.svg");
    case TReportGlyph::Forward:
        return QStringLiteral("report-forward.svg");
    case TReportGlyph::Zoom60:
        return QStringLiteral("report-zoom60.svg");
    case TReportGlyph::Zoom80:
        return QStringLiteral("report-zoom80.svg");
    case TReportGlyph::Zoom100:
        return QStringLiteral("report-zoom100.svg");
    case TReportGlyph::Zoom120:
        return QStringLiteral("report-zoom120.svg");
    case TReportGlyph::Portrait:
        return QStringLiteral("report-portrait.svg");
    case TReportGlyph::Landscape:
        return QStringLiteral("report-landscape.svg");
    case TReportGlyph::PrintPage:
        return QStringLiteral("report-print-page.svg");
    case TReportGlyph::PrintAll:
        return QStringLiteral("report-print-all.svg");
    case TReportGlyph::Setup:
        return QStringLiteral("report-printer-setup.svg");
    case TReportGlyph::Mail:
        return QStringLiteral("report-mail.svg");
    case TReportGlyph::Save:
        return QStringLiteral("report-save.svg");
    case TReportGlyph::Load:
        return QStringLiteral("report-load.svg");
    }
    // Reached only for a value outside the enumerators; the empty name then goes on to the
    // resource helpers.
    return {};
}

} // namespace

// Both public functions go through fileOf, so path and icon always name the same file.
QString ReportIconPath(TReportGlyph Glyph) {
    return IconResourcePath(fileOf(Glyph));
}

QIcon ReportIcon(TReportGlyph Glyph) {
    return ResourceIcon(fileOf(Glyph));
}

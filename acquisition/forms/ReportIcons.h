#pragma once
// The glyphs of the report window's tool bar, SVG pictures in the program's resources.
#include <QIcon>
#include <QString>

enum class TReportGlyph {
    Close,
    Back,
    Forward,
    Zoom60,
    Zoom80,
    Zoom100,
    Zoom120,
    Portrait,
    Landscape,
    PrintPage,
    PrintAll,
    Setup,
    Save,
    Load,
    Mail
};

QIcon ReportIcon(TReportGlyph Glyph);

// The resource path of the glyph's picture.
QString ReportIconPath(TReportGlyph Glyph);

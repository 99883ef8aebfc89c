#pragma once
// The glyphs of the report window's tool bar, drawn in code so that the window needs
// no image files.
#include <QIcon>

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

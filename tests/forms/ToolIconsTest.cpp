// The tool button pictures: bundled SVG files that the windows' buttons show at their
// sizes, drawn by Qt's SVG icon engine.
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/ReportIcons.h"
#include "tests/support/FormVariable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <memory>
#include <string>

namespace {

// Share of pixels at least half opaque.
double opaqueShare(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) >= 128) ++opaque;
    return double(opaque) / (img.width() * img.height());
}

QList<TReportGlyph> allGlyphs() {
    QList<TReportGlyph> glyphs;
    for (int g = int(TReportGlyph::Close); g <= int(TReportGlyph::Mail); ++g)
        glyphs << TReportGlyph(g);
    return glyphs;
}

struct NamedPicture {
    const char* Name;
    int Index;
};
// Every picture of the shared list that a window names.
const NamedPicture kNamed[] = {
    {"Exit", ToolImage::Exit},     {"Display", ToolImage::Display}, {"Help", ToolImage::Help},
    {"Table", ToolImage::Table},   {"Chart", ToolImage::Chart},     {"Print", ToolImage::Print},
    {"Import", ToolImage::Import}, {"Save", ToolImage::Save},       {"Settings", ToolImage::Settings}};

struct ToolIcons : ::testing::Test {
    std::unique_ptr<TFormGlobal> Global = std::make_unique<TFormGlobal>();
    const testutil::FormVariable<TFormGlobal> Variable{FormGlobal, Global.get()};
};

TEST_F(ToolIcons, EveryReferencedPictureIsABundledSvg) {
    QStringList paths;
    for (int i = 0; i < Global->Toolimages->Count(); ++i)
        paths << ToolImagePath(i);
    for (TReportGlyph g : allGlyphs())
        paths << ReportIconPath(g);
    for (const QString& path : paths) {
        EXPECT_TRUE(path.startsWith(QLatin1String(":/icons/")) && path.endsWith(QLatin1String(".svg")))
            << path.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing from the resources: " << path.toStdString();
        EXPECT_TRUE(f.readAll().contains("<svg")) << path.toStdString();
    }
}

TEST_F(ToolIcons, PicturesShowAtTheButtonSizes) {
    struct Case {
        std::string Name;
        QIcon Icon;
        int Size;
    };
    QList<Case> cases;
    // Main tool bar, table window and report window buttons show 24 pixels, the input
    // window's 32.
    for (const NamedPicture& n : kNamed)
        cases << Case{n.Name, ToolIcon(n.Index), 24};
    cases << Case{"Exit", ToolIcon(ToolImage::Exit), 32} << Case{"Help", ToolIcon(ToolImage::Help), 32};
    for (TReportGlyph g : allGlyphs())
        cases << Case{ReportIconPath(g).toStdString(), ReportIcon(g), 24};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name + " at " + std::to_string(c.Size));
        ASSERT_FALSE(c.Icon.isNull());
        const QPixmap pm = c.Icon.pixmap(c.Size, c.Size);
        ASSERT_EQ(pm.size(), QSize(c.Size, c.Size));
        EXPECT_GT(opaqueShare(pm.toImage()), 0.05);
    }
    // A slot no window names still shows something.
    EXPECT_GT(opaqueShare(ToolIcon(1).pixmap(24, 24).toImage()), 0.05);
    // Out of range: no picture, and no crash.
    EXPECT_TRUE(ToolIcon(-1).isNull());
    EXPECT_TRUE(ToolIcon(Global->Toolimages->Count()).isNull());
}

TEST_F(ToolIcons, EachButtonHasAPictureOfItsOwn) {
    QList<QPair<QString, QImage>> pictures;
    for (const NamedPicture& n : kNamed)
        pictures << qMakePair(QString::fromLatin1(n.Name), ToolIcon(n.Index).pixmap(24, 24).toImage());
    pictures << qMakePair(QStringLiteral("unused slot"), ToolIcon(1).pixmap(24, 24).toImage());
    for (TReportGlyph g : allGlyphs())
        pictures << qMakePair(ReportIconPath(g), ReportIcon(g).pixmap(24, 24).toImage());
    for (int a = 0; a < pictures.size(); ++a)
        for (int b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a].second, pictures[b].second)
                << pictures[a].first.toStdString() << " looks like " << pictures[b].first.toStdString();
}

// Without the SVG icon engine Qt falls back to a bitmap of the file's own size, which
// cannot grow; the engine draws every size sharp.
TEST_F(ToolIcons, PicturesScaleAsVectors) {
    for (const QIcon& icon : {ToolIcon(ToolImage::Table), ReportIcon(TReportGlyph::Mail)}) {
        const QPixmap pm = icon.pixmap(96, 96);
        EXPECT_EQ(pm.size(), QSize(96, 96));
        EXPECT_GT(opaqueShare(pm.toImage()), 0.05);
    }
}

TEST_F(ToolIcons, ReportWindowButtonsShowTheirGlyphs) {
    TFormPrint form(nullptr);
    const QList<QToolButton*> buttons =
        form.SpeedBar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_GT(opaqueShare(b->icon().pixmap(b->iconSize()).toImage()), 0.05);
    }
}

} // namespace

/*
 * Builds the shared list of tool button pictures and answers lookups into it. Each of the 60 slots
 * goes through fileOf to a resource file: named indexes get their own picture, and every other
 * slot gets the neutral one. TFormGlobal owns the list. ToolIcon reaches it through the global
 * FormGlobal pointer, and ToolImagePath builds the path without needing the list.
 */
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/IconResources.h"

namespace {

// Every ToolImage index, the highest being 53, lies below this count.
constexpr int kSlots = 60;

// Slots without a picture of their own show a neutral square, so no button is ever
// blank by accident.
QString fileOf(int index) {
    switch (index) {
    case ToolImage::Exit:
        return QStringLiteral("exit.svg");
    case ToolImage::Display:
        return QStringLiteral("display.svg");
    case ToolImage::Help:
        return QStringLiteral("help.svg");
    case ToolImage::Table:
        return QStringLiteral("table.svg");
    case ToolImage::Chart:
        return QStringLiteral("chart.svg");
    case ToolImage::Print:
        return QStringLiteral("print.svg");
    case ToolImage::Import:
        return QStringLiteral("import.svg");
    case ToolImage::Save:
        return QStringLiteral("save.svg");
    case ToolImage::Settings:
        return QStringLiteral("settings.svg");
    default:
        return QStringLiteral("unused.svg");
    }
}

} // namespace

QString ToolImagePath(int index) {
    // Has no range check: an index such as 99 still gets the neutral picture's path.
    return IconResourcePath(fileOf(index));
}

TImageList::TImageList(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Toolimages"));
    for (int i = 0; i < kSlots; ++i)
        FIcons.append(ResourceIcon(fileOf(i)));
}

QIcon TImageList::Icon(int index) const {
    // An index outside 0..59, such as -1 or 60, gives an empty icon rather than reading past the
    // list.
    return (index >= 0 && index < FIcons.size()) ? FIcons.at(index) : QIcon();
}

TFormGlobal::TFormGlobal(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("FormGlobal"));
    Toolimages = new TImageList(this);
}

QIcon ToolIcon(int index) {
    return FormGlobal ? FormGlobal->Toolimages->Icon(index) : QIcon();
}

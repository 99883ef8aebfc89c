#pragma once
// The hidden form that holds the shared tool button pictures.
#include "acquisition/forms/FormVariables.h"
#include <QIcon>
#include <QList>
#include <QObject>

class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject* parent);
    QIcon Icon(int index) const;
    int Count() const { return int(FIcons.size()); }

private:
    QList<QIcon> FIcons;
};

class TFormGlobal : public QObject {
    Q_OBJECT
public:
    explicit TFormGlobal(QObject* parent = nullptr);
    TImageList* Toolimages;
};

// Picture indexes the windows use.
namespace ToolImage {
inline constexpr int Exit = 0;
inline constexpr int Display = 8;
inline constexpr int Help = 22;
inline constexpr int Table = 31;
inline constexpr int Chart = 53;
inline constexpr int Print = 14;
inline constexpr int Import = 40;
inline constexpr int Save = 36;
inline constexpr int Settings = 45;
} // namespace ToolImage

// The icon of `index` in the shared list (an empty icon before FormGlobal exists).
QIcon ToolIcon(int index);

// The resource path of the picture at `index` (every slot has one).
QString ToolImagePath(int index);

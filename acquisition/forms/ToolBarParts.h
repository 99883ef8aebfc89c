#pragma once
// Pieces the windows build their white tool bars from.
#include <QString>

class QFrame;
class QIcon;
class QToolButton;
class QWidget;

// A white panel named `name`.
QFrame* WhitePanel(QWidget* parent, const char* name);
// A flat 30 x 30 button with a 24-pixel picture and its hint.
QToolButton* ImageButton(QWidget* parent, const char* name, const QIcon& icon, const QString& hint);

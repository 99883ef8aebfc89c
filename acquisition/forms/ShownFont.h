#pragma once
// A font of a widget's own, given when the widget is first shown instead of at once. A
// widget with a font of its own lays out its text at once, and the first text in a font
// loads that font's files: in the windows made at the start and opened later, that is
// time the main window would wait for.
class QFont;
class QWidget;

void SetFontWhenShown(QWidget* widget, const QFont& font);

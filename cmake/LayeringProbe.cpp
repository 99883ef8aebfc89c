// Built only by the layering test: a logic library's settings with a widget header.
#include <QtWidgets/QPushButton>

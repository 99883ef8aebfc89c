#pragma once
// Return and the push buttons, as on the desktop KOVIN was made for: Return presses the
// push button that has the focus; in any other control it presses the dialog's default
// button where the dialog has one (set with setDefault), and otherwise nothing.
//
// Qt differs in two ways, both switched off here for every button of the program, Qt's
// own dialogs included: a dialog without a default button makes its first auto-default
// button the default when it is shown, and a focused auto-default button stays the
// dialog's default after the focus has left it.

// Watches the whole application from now on; called once by the application object.
void InstallReturnKeyRule();

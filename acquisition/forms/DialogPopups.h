#pragma once
// No popup of a dialog outlives it. A file dialog's name field opens a completion list
// (a popup window) while the user types, and the file system model may still open it
// after Return has closed the dialog; a popup left open takes the next click anywhere
// just to close itself, so the first click on the window that follows would be lost.
// Every dialog of the program is covered, Qt's own (file, print, folder) included.

// Watches the whole application from now on; called once by the application object.
void InstallDialogPopupGuard();

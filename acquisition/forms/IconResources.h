#pragma once
// The tool button pictures: SVG files bundled in the program's Qt resources.
#include <QIcon>
#include <QString>

// ":/icons/" + fileName, with the bundled pictures registered.
QString IconResourcePath(const QString& fileName);

// The bundled picture fileName as a scalable icon.
QIcon ResourceIcon(const QString& fileName);

// The program's icon for its windows, from pixels the build drew of "kovin.svg": the
// window system takes them as the main window appears, so they need neither the SVG
// renderer nor an image reader (whose plugins Qt would load first).
QIcon ProgramIcon();

#pragma once
// The tool button pictures: SVG files bundled in the program's Qt resources.
#include <QIcon>
#include <QString>

// ":/icons/" + fileName, with the bundled pictures registered.
QString IconResourcePath(const QString& fileName);

// The bundled picture fileName as a scalable icon.
QIcon ResourceIcon(const QString& fileName);

// The program's icon for its windows, from pictures the build drew of "kovin.svg": the
// window system takes them as the main window appears, so they are read without the
// SVG renderer and without Qt's image format plugins.
QIcon ProgramIcon();

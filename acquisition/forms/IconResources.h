#pragma once
// The tool button pictures: SVG files bundled in the program's Qt resources.
#include <QIcon>
#include <QString>

#include <functional>

// ":/icons/" + fileName, with the bundled pictures registered.
QString IconResourcePath(const QString& fileName);

// The bundled picture fileName as a scalable icon.
QIcon ResourceIcon(const QString& fileName);

// An icon that `load` gives when it is first drawn or asked about: reading a picture at
// a form's creation loads its readers before the main window is up. `nullUnloaded`, when
// given, says whether the icon is null without loading it.
QIcon DeferredIcon(std::function<QIcon()> load, std::function<bool()> nullUnloaded = {});

// The program's icon for its windows, from pixels the build drew of "kovin.svg": the
// window system takes them as the main window appears, so they need neither the SVG
// renderer nor an image reader (whose plugins Qt would load first).
QIcon ProgramIcon();

#pragma once
// The tool button pictures: SVG files bundled in the program's Qt resources.
#include <QIcon>
#include <QString>

// ":/icons/" + fileName, with the bundled pictures registered.
QString IconResourcePath(const QString& fileName);

// The bundled picture fileName as a scalable icon.
QIcon ResourceIcon(const QString& fileName);

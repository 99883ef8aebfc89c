#pragma once
// The picture of the report's "PC" lines, held for as long as the report engine lives.
// It remembers one file: a page that shows the same logo on every redraw reads the file
// once, and a new report naming the same picture does not read it again. Names are
// compared upper-cased (as the report lines are written on Windows); the file itself is
// opened by its own spelling, found without regard to case when that one is missing.
#include <QImage>
#include <QString>

class TPictureCache {
public:
    // Makes the picture of File the one held unless it already is. A missing or
    // unreadable file leaves nothing that may be drawn; the next call tries again.
    void Load(const QString& File);
    bool HasPicture() const { return !FPictureFile.isEmpty(); }
    const QImage& Picture() const { return FImage; }

    // The path a report line's picture name stands for here: "\" becomes "/", and a
    // name missing in its exact spelling is looked for without regard to case.
    static QString LocalPath(const QString& File);

    // Upper-cased name of the picture held; empty when none may be drawn.
    QString FPictureFile;

private:
    QImage FImage;
};

#pragma once
// A component that holds a list of texts, taken by index; language files replace
// them like captions.
#include <QObject>
#include <QStringList>

class TStrHolder : public QObject {
    Q_OBJECT
public:
    explicit TStrHolder(QObject* parent, const QString& name, QStringList strings)
        : QObject(parent), Strings(std::move(strings)) {
        setObjectName(name);
    }
    QStringList Strings;
    // Out-of-range indexes give the empty text rather than failing on a short language file.
    QString operator[](int i) const { return (i >= 0 && i < Strings.size()) ? Strings.at(i) : QString(); }
};

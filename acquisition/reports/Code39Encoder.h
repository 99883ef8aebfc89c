#pragma once
// Code 39 with the full ASCII extension: characters beyond the 43 of the basic set are
// written as two basic characters ("a" as "+A"). No check character, a wide element
// twice a narrow one, one narrow space between the characters.
#include <optional>
#include <QList>
#include <QString>

class TCode39Encoder {
public:
    // Text in basic Code 39 characters, without the start and stop "*"; nothing when
    // Text holds a character beyond ASCII.
    static std::optional<QString> ToBasic(const QString& Text);
    // Element widths in narrow modules, bar first, start and stop included; empty when
    // Text is empty or cannot be encoded.
    static QList<int> Encode(const QString& Text);
};

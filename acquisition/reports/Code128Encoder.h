#pragma once
// EAN-128 (GS1-128): Code 128 with FNC1 right after the start character and the
// mandatory modulo-103 check character. The symbol starts in the chosen code set and
// switches set only for characters that set cannot hold; a symbol started in code set C
// goes back to C for every following pair of digits.
#include <QList>
#include <QString>

enum class TCode128Set { A, B, C };

class TCode128Encoder {
public:
    // Symbol values: start, FNC1, the data, the check character (no stop); empty when
    // Text is empty or holds a character beyond ASCII.
    static QList<int> Values(const QString& Text, TCode128Set Start);
    // Element widths in modules, bar first, stop included; empty as Values.
    static QList<int> Encode(const QString& Text, TCode128Set Start);
};

#pragma once
// Windows-1252 for every 8-bit file and byte stream the programs exchange.
#include <QByteArray>
#include <QString>

QString FromWin1252(const QByteArray& bytes);
QByteArray ToWin1252(const QString& text);
// One character, for the byte-at-a-time readers (analyser and adapter bytes).
QChar Win1252Char(unsigned char byte);

#pragma once
// Lenient text and number helpers and the word tokenizer shared by both programs.
// Positions count from 1; arguments are never changed.
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <QChar>
#include <QString>
#include <string_view>

inline constexpr QChar DecimalChar = u',';

QChar CharAt(const QString& S, int I);
QString AddBackslash(const QString& S);
QString IntToStrWidth(int V, int W);
QString IntToStrZero(int V, int W);
QString FloatToStrDec(int Width, int Decimals, double X);
int32_t StrToIntLoose(const QString& S);
double StrToFloatLoose(const QString& S);
QString UpperGermanAscii(const QString& S);
QString UpperGerman(const QString& S);
bool HasNonBlank(const QString& S);
int EnsureRange(int Value, int Min, int Max);
QString TrimBlanks(const QString& S);
QString PutAt(const QString& Src, const QString& Dest, int Pos, int Len);

// Delimiters are 8-bit characters; a character above 255 is never one.
using GWDelType = std::bitset<256>;
GWDelType MakeDelimiters(std::initializer_list<char> chars);
GWDelType MakeDelimiters(std::string_view chars);

struct GWType {
    QString s;
    int32_t l = 0;
    int32_t p = 1;
    GWDelType Dl;
};

// One tokenizer state per thread: the acquisition program uses it from its one GUI
// thread, the bridge from each connection thread, so a sequence of InitWord and
// GetWord calls of one thread never sees another's text.
GWType& GWState();

void InitWord(const QString& S, const GWDelType& Dl);
QString GetWord();
QString GetRest();

// The same on a state of the caller's own.
void InitWord(GWType& State, const QString& S, const GWDelType& Dl);
QString GetWord(GWType& State);
QString GetRest(GWType& State);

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

// The tokenizer's state between InitWord and the GetWord calls that follow it. Its
// callers all run on the acquisition program's GUI thread (the bridge parses each
// request on a state of its own, below); it is kept per thread all the same, so that a
// test's or a fuzzer's thread never takes over a sequence under way.
GWType& GWState();

void InitWord(const QString& S, const GWDelType& Dl);
QString GetWord();
QString GetRest();

// The same on a state of the caller's own.
void InitWord(GWType& State, const QString& S, const GWDelType& Dl);
QString GetWord(GWType& State);
QString GetRest(GWType& State);

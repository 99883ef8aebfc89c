/*
 * Small string and number helpers that use 1-based positions: character access, padding and number
 * formatting, lenient integer and decimal parsing that returns 0 on any failure, German
 * upper-casing, and a word tokenizer. The tokenizer keeps its position in a GWType; InitWord must
 * run first, then GetWord and GetRest consume from that state. The overloads without a state
 * argument share one thread-local state per thread.
 */
#include "common/Helpers.h"

#include <charconv>
#include <cmath>
#include <limits>

QChar CharAt(const QString& S, int I) {
    // Positions count from 1; any position outside the string gives a blank.
    if (I < 1 || I > S.size()) return u' ';
    return S.at(I - 1);
}

QString AddBackslash(const QString& S) {
    // An empty path stays empty rather than becoming "/".
    if (S.isEmpty() || S.endsWith(u'/')) return S;
    return S + u'/';
}

QString IntToStrWidth(int V, int W) {
    // Numbers wider than W are not cut.
    return QString::number(V).rightJustified(W, u' ');
}

QString IntToStrZero(int V, int W) {
    QString s = IntToStrWidth(V, W);
    // A negative number gets zeros before its minus: -5 at width 4 gives "00-5".
    s.replace(u' ', u'0');
    return s;
}

QString FloatToStrDec(int Width, int Decimals, double X) {
    QString s = QString::number(X, 'f', std::max(0, Decimals));
    s = s.rightJustified(Width, u' ');
    // The text is cut to 30 characters after justification. Example: Width 8, Decimals 2 and
    // 3.14159 give "    3.14", with the point then replaced by DecimalChar.
    if (s.size() > 30) s.truncate(30);
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) s[dot] = DecimalChar;
    return s;
}

int32_t StrToIntLoose(const QString& S) {
    const qsizetype dollar = S.indexOf(u'$');
    // Anything before "$" is ignored, and the hex digits after it may be lower case.
    if (dollar >= 0) {
        const QString rest = UpperGerman(S.mid(dollar + 1));
        uint64_t v = 0;
        int significant = 0;
        qsizetype i = 0;
        for (; i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            int d;
            if (c >= u'0' && c <= u'9')
                d = c.unicode() - u'0';
            else if (c >= u'A' && c <= u'F')
                d = c.unicode() - u'A' + 10;
            else
                break;
            // Leading zeros are not counted, so "$000000001" is accepted; a ninth significant
            // digit gives 0. "$FFFFFFFF" becomes -1 through the 32-bit cast.
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) return 0;
            v = v * 16 + uint64_t(d);
        }
        // A "$" with no hex digit after it gives 0.
        if (i == 0) return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    // Parsing starts at the first "-" or digit: "abc-12" gives -12, while "a-b5" stops at "-" with
    // no digit and gives 0.
    qsizetype start = 0;
    while (start < S.size() && S.at(start) != u'-' && !(S.at(start) >= u'0' && S.at(start) <= u'9'))
        ++start;
    if (start >= S.size()) return 0;
    const bool neg = S.at(start) == u'-';
    qsizetype i = neg ? start + 1 : start;
    int64_t v = 0;
    int digits = 0;
    for (; i < S.size() && S.at(i) >= u'0' && S.at(i) <= u'9'; ++i) {
        v = v * 10 + (S.at(i).unicode() - u'0');
        ++digits;
        // The loop stops before the value can grow further; up to 2147483648 is allowed, so that
        // "-2147483648" can be negated.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    if (digits == 0) return 0;
    if (neg) v = -v;
    // Example: "2147483648" gives 0, while "-2147483648" is kept.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(v);
}

double StrToFloatLoose(const QString& S) {
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    // The number starts at the first comma, minus, point or digit.
    while (i < S.size() && !(S.at(i) == u',' || S.at(i) == u'-' || S.at(i) == u'.' || isDigit(S.at(i))))
        ++i;
    if (i >= S.size()) return 0.0;
    QByteArray t;
    // Every comma and point becomes ".", so "1.234,5" has two points and gives 0.
    t.append(S.at(i) == u',' ? '.' : char(S.at(i).unicode()));
    for (++i; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (isDigit(c))
            t.append(char(c.unicode()));
        else if (c == u',' || c == u'.')
            t.append('.');
        else
            break;
    }
    // Valid: optional "-", digits with at most one point, at least one digit.
    int points = 0, digits = 0;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const char c = t[k];
        // A minus counts only as the first character; a later one makes the text invalid.
        if (c == '-' && k == 0) continue;
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return 0.0;
    }
    if (points > 1 || digits == 0) return 0.0;
    // from_chars ignores the C library's locale (strtod stops at "." under a German
    // LC_NUMERIC). A number too large for a double is a conversion error like any other.
    double v = 0.0;
    const auto r = std::from_chars(t.constData(), t.constData() + t.size(), v);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

QString UpperGermanAscii(const QString& S) {
    QString r;
    r.reserve(S.size() + 4);
    for (QChar c : S) {
        const char16_t u = c.unicode();
        // Umlauts and ß become two ASCII letters; other characters outside a to z are kept.
        if (u >= u'a' && u <= u'z')
            r.append(QChar(u - 32));
        else if (u == u'Ä' || u == u'ä')
            r.append(QLatin1String("AE"));
        else if (u == u'Ö' || u == u'ö')
            r.append(QLatin1String("OE"));
        else if (u == u'Ü' || u == u'ü')
            r.append(QLatin1String("UE"));
        else if (u == u'ß')
            r.append(QLatin1String("SS"));
        else
            r.append(c);
    }
    return r;
}

QString UpperGerman(const QString& S) {
    QString r = S;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        // Unlike UpperGermanAscii, ß stays as it is.
        if (u >= u'a' && u <= u'z')
            c = QChar(u - 32);
        else if (u == u'ä')
            c = u'Ä';
        else if (u == u'ö')
            c = u'Ö';
        else if (u == u'ü')
            c = u'Ü';
    }
    return r;
}

bool HasNonBlank(const QString& S) {
    for (QChar c : S)
        if (c != u' ') return true;
    return false;
}

int EnsureRange(int Value, int Min, int Max) {
    // When Min exceeds Max, Min wins.
    int r = Value > Max ? Max : Value;
    if (r < Min) r = Min;
    return r;
}

QString TrimBlanks(const QString& S) {
    qsizetype a = 0, b = S.size();
    while (a < b && S.at(a) == u' ')
        ++a;
    while (b > a && S.at(b - 1) == u' ')
        --b;
    return S.mid(a, b - a);
}

QString PutAt(const QString& Src, const QString& Dest, int Pos, int Len) {
    // Len 0 means the length of Src; a Pos below 1 is treated as 1. Dest is padded with blanks,
    // and nothing is written past position 255. Example: PutAt("AB", "xyz", 2, 4) pads to 5 and
    // gives "xAB  ".
    if (Len == 0) Len = int(Src.size());
    QString d = Dest;
    if (Pos < 1) Pos = 1;
    const int want = std::min(Pos + Len - 1, 255);
    if (d.size() < want) d = d.leftJustified(want, u' ');
    for (int k = 0; k < Len && Pos + k <= 255; ++k)
        d[Pos + k - 1] = (k < Src.size()) ? Src.at(k) : QChar(u' ');
    return d;
}

GWDelType MakeDelimiters(std::initializer_list<char> chars) {
    GWDelType d;
    for (char c : chars)
        d.set(static_cast<unsigned char>(c));
    return d;
}

GWDelType MakeDelimiters(std::string_view chars) {
    GWDelType d;
    for (char c : chars)
        d.set(static_cast<unsigned char>(c));
    return d;
}

GWType& GWState() {
    // Each thread has its own state, so tokenizing on one thread never moves another thread's
    // position.
    thread_local GWType state;
    return state;
}

namespace {
bool isDelim(const GWType& st, QChar c) {
    // Characters at code 256 and above are never delimiters.
    return c.unicode() < 256 && st.Dl.test(c.unicode());
}
} // namespace

void InitWord(GWType& State, const QString& S, const GWDelType& Dl) {
    State.s = S;
    State.l = int32_t(S.size());
    // p is 1-based; a value beyond l means the string is used up.
    State.p = 1;
    State.Dl = Dl;
}

QString GetWord(GWType& st) {
    QString w;
    if (st.p <= st.l) {
        // Leading delimiters are skipped first; at the end of the string the word is "".
        while (st.p <= st.l && isDelim(st, st.s.at(st.p - 1)))
            ++st.p;
        while (st.p <= st.l && !isDelim(st, st.s.at(st.p - 1))) {
            w.append(st.s.at(st.p - 1));
            ++st.p;
        }
    }
    return w;
}

QString GetRest(GWType& st) {
    QString w;
    if (st.p <= st.l) {
        while (st.p <= st.l && isDelim(st, st.s.at(st.p - 1)))
            ++st.p;
        if (st.p <= st.l) w = st.s.mid(st.p - 1, st.l - st.p + 1);
        // GetRest returns everything after the leading delimiters, inner delimiters included, and
        // leaves the state used up.
        st.p = st.l + 1;
    }
    return w;
}

void InitWord(const QString& S, const GWDelType& Dl) {
    InitWord(GWState(), S, Dl);
}
QString GetWord() {
    return GetWord(GWState());
}
QString GetRest() {
    return GetRest(GWState());
}

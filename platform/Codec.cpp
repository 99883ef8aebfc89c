#include "platform/Codec.h"

#include <array>
#include <QHash>

namespace {
// The code page is fixed: Latin-1 but for 0x80 to 0x9F. A table of its own spares
// loading ICU's converter data at start. Bytes the code page leaves undefined map to
// the C1 control of the same value, as Windows' own conversion does, so that every
// byte survives a round trip.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> kTable = [] {
    std::array<char16_t, 256> r{};
    for (int i = 0; i < 256; ++i)
        r[i] = (i >= 0x80 && i < 0xA0) ? kHigh[i - 0x80] : char16_t(i);
    return r;
}();
} // namespace

QChar Win1252Char(unsigned char byte) {
    return QChar(kTable[byte]);
}

QString FromWin1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(kTable[static_cast<unsigned char>(bytes[i])]);
    return out;
}

QByteArray ToWin1252(const QString& text) {
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> r;
        for (int i = 255; i >= 0; --i)
            r.insert(kTable[i], char(i));
        return r;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        auto it = reverse.constFind(u);
        out.append(it != reverse.constEnd() ? *it : '?');
    }
    return out;
}

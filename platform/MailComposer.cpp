/*
 * Builds sendmail input from a TMailMessage. CleanHeaderText turns runs of control characters into
 * single blanks, and EncodeHeaderText and EncodeAddress build header bytes on top of it.
 * ComposeMail then joins From, To, Subject, the fixed MIME headers and the LF body. Every header
 * value passes through CleanHeaderText, so no CR or LF reaches a header line.
 */
#include "platform/MailComposer.h"

#include <QRegularExpression>

namespace {

bool isControl(QChar c) {
    // Only C0 controls and DEL count; characters from 0x80 up pass as text.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool isPlainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7E || isControl(c)) return false;
    return true;
}

// CR LF and a lone CR become LF.
QString toLf(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // CR LF is folded first, so only lone CRs remain here and "\r\n" never becomes two LFs.
    s.replace(u'\r', u'\n');
    return s;
}

} // namespace

bool HasLineBreak(const QString& Text) {
    return Text.contains(u'\r') || Text.contains(u'\n');
}

QString CleanHeaderText(const QString& Text) {
    QString out;
    out.reserve(Text.size());
    bool inRun = false;
    for (QChar c : Text) {
        if (isControl(c)) {
            // Only the first character of a run adds a blank: "a\r\n\tb" becomes "a b".
            if (!inRun) out += u' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

QByteArray EncodeHeaderText(const QString& Text) {
    const QString text = CleanHeaderText(Text);
    if (isPlainAscii(text)) return text.toLatin1();
    // 39 bytes make a word of 64 characters, so even the first line, after the header's
    // name ("Subject: "), stays within 76; a word never splits a character.
    constexpr qsizetype maxBytes = 39;
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        // A surrogate pair is taken as one character, so its four UTF-8 bytes never end up in two
        // encoded words.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) n = 2;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // Thirteen three-byte characters fill exactly 39 bytes; the fourteenth starts a new word
        // on a continuation line.
        if (chunk.size() + bytes.size() > maxBytes) flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray EncodeAddress(const QString& Text) {
    const QString text = CleanHeaderText(Text).trimmed();
    if (isPlainAscii(text)) return text.toLatin1();
    static const QRegularExpression named(QStringLiteral("^(.*?)\\s*<([^<>]*)>$"));
    const QRegularExpressionMatch m = named.match(text);
    // Non-ASCII text that does not end in "<...>" goes out as raw UTF-8.
    if (!m.hasMatch()) return text.toUtf8();
    const QString name = m.captured(1);
    const QByteArray addr = '<' + m.captured(2).toUtf8() + '>';
    // "Jörg <j@x>" becomes an encoded word for "Jörg", a blank and "<j@x>"; an empty name leaves
    // only the bracketed address.
    return name.isEmpty() ? addr : EncodeHeaderText(name) + ' ' + addr;
}

QString StripAddressType(const QString& Address) {
    if (Address.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive)) return Address.mid(5);
    return Address;
}

QByteArray ComposeMail(const TMailMessage& Msg) {
    QByteArray out;
    if (!Msg.Sender.isEmpty()) out += "From: " + EncodeAddress(Msg.Sender) + '\n';
    const QString to = StripAddressType(Msg.Recipient);
    if (!to.isEmpty()) out += "To: " + EncodeAddress(to) + '\n';
    if (!Msg.Subject.isEmpty()) out += "Subject: " + EncodeHeaderText(Msg.Subject) + '\n';
    out += "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=UTF-8\n"
           "Content-Transfer-Encoding: 8bit\n"
           "\n";
    out += toLf(Msg.Body).toUtf8();
    return out;
}

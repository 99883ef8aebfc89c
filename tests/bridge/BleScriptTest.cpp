// The escapes of the scripted peripheral's script texts.
#include "bridge/BleScript.h"

#include <gtest/gtest.h>

TEST(BleScript, EscapesTakeTwoHexDigitsOrStayAsWritten) {
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("T\\s21,5\\xB0C\\r\\n"), QByteArray("T 21,5\xB0"
                                                            "C\r\n")},
        {QStringLiteral("\\x41\\x4a\\\\\\t"), QByteArray("AJ\\\t")},
        // Not two hex digits behind "\x": the text stays as written.
        {QStringLiteral("\\x-1"), QByteArray("\\x-1")},
        {QStringLiteral("\\x+f"), QByteArray("\\x+f")},
        {QStringLiteral("\\x 1"), QByteArray("\\x 1")},
        {QStringLiteral("\\x4"), QByteArray("\\x4")},
        {QString::fromLatin1("\\xB\0Z", 5), QByteArray("\\xB\0Z", 5)},
        {QStringLiteral("end\\"), QByteArray("end\\")},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(BleScript::Unescape(text), bytes) << text.toStdString();
}

// Registry key names ignore case, as on Windows: one key, one settings file.
#include "platform/UserRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

TEST(UserRegistryCase, OneKeyWhateverTheSpelling) {
    const QString root = qEnvironmentVariable("XDG_CONFIG_HOME");
    {
        UserRegistry reg("Software\\Casetest\\Kovin\\Aktuell");
        reg.WriteString("State", "2");
        reg.Sync();
        // A new key keeps the spelling it was written with.
        EXPECT_EQ(reg.FileName(), root + "/Casetest/Kovin.conf");
    }
    for (const char* spelling : {"Software\\Casetest\\KOVIN\\Aktuell", "software/CASETEST/kovin/AKTUELL",
                                 "Software\\casetest\\Kovin\\aktuell"}) {
        UserRegistry reg{QString::fromLatin1(spelling)};
        EXPECT_EQ(reg.ReadString("State"), "2") << spelling;
        EXPECT_EQ(reg.FileName(), root + "/Casetest/Kovin.conf") << spelling;
    }
    {
        UserRegistry reg("Software\\CASETEST\\KOVIN\\PROFILE");
        reg.WriteString("Left", "7");
        reg.Sync();
    }
    EXPECT_EQ(QDir(root + "/Casetest").entryList(QDir::Files), QStringList{"Kovin.conf"});
    EXPECT_EQ(UserRegistry("Software\\Casetest\\Kovin\\Profile").ReadString("Left"), "7");
    EXPECT_FALSE(QFileInfo::exists(root + "/CASETEST"));
}

} // namespace

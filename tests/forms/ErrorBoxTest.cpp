// The windows' one way of showing an error of a layer below: the message in the error
// box, and the caller goes on.
#include "acquisition/forms/Dialogs.h"
#include "acquisition/link/BridgeClient.h"
#include "platform/dbf/DbfTable.h"
#include "platform/IniFile.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ErrorBox, LayerErrorsAreShownWithTheirMessage) {
    const struct {
        std::function<void()> Throw;
        QString Text;
    } cases[] = {
        {[] { throw DbfError(QStringLiteral("/tmp/a.dbf: kein Platz")); }, "/tmp/a.dbf: kein Platz"},
        {[] { throw IniFileError(QStringLiteral("Kovin.ini: schreibgeschützt")); },
         "Kovin.ini: schreibgeschützt"},
        {[] { throw BridgeError(QStringLiteral("Server weg")); }, "Server weg"},
        {[] { throw std::runtime_error("kaputt"); }, "kaputt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
        EXPECT_FALSE(RunShowingErrors(c.Throw));
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Text, c.Text);
    }
    bool ran = false;
    EXPECT_TRUE(RunShowingErrors([&ran] { ran = true; }));
    EXPECT_TRUE(ran);
}

} // namespace

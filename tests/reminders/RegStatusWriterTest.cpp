#include "reminders/RegStatusWriter.h"

#include "platform/Clock.h"
#include "reminders/ReminderBytes.h"
#include "support/ScopedEnv.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

namespace {

using remindertest::SharedSettings;
using std::chrono::seconds;
using std::chrono::system_clock;

class RegStatusWriterTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;

    void TearDown() override { m_clock.SetNow(std::nullopt); }

    static QString Stored(const char* code)
    {
        return SharedSettings().value(QStringLiteral("RegStatus/") + code).toString();
    }

    testsupport::TempEnv m_env;

private:
    // The status holds local time, so without a fixed zone the expected digits would depend on the
    // machine.
    testsupport::ScopedEnv m_zone { "TZ", "UTC" };
};

TEST_F(RegStatusWriterTest, FormatsTheLetterAndTheLocalTime)
{
    // 2023-11-14 22:13:20 UTC, and a morning in January 2005 for the leading zeros.
    EXPECT_EQ(RegStatusWriter::FormatStatus('M', system_clock::time_point(seconds(1700000000))),
        "M 2311142213");
    EXPECT_EQ(RegStatusWriter::FormatStatus('F', system_clock::time_point(seconds(1104564360))),
        "F 0501010726");
}

TEST_F(RegStatusWriterTest, WritesTheStatusUnderTheProductCode)
{
    m_clock.SetNow(system_clock::time_point(seconds(1700000000)));
    RegStatusWriter writer("BRV1");
    ASSERT_TRUE(writer.WriteStatus('E'));
    EXPECT_EQ(Stored("BRV1"), "E 2311142213");

    // A later status replaces the earlier one; an explicit time wins over the clock.
    ASSERT_TRUE(writer.WriteStatus('L', system_clock::time_point(seconds(1104564360))));
    EXPECT_EQ(Stored("BRV1"), "L 0501010726");
}

TEST_F(RegStatusWriterTest, KeepsFourCharactersOfTheCode)
{
    RegStatusWriter writer("BRV1-long");
    EXPECT_EQ(writer.ProductCode(), "BRV1");
    ASSERT_TRUE(writer.WriteStatus('N'));
    // The clock is not set in this test, so only the letter and the space can be predicted.
    EXPECT_TRUE(Stored("BRV1").startsWith("N "));
}

TEST_F(RegStatusWriterTest, RefusesCodesThatWouldNameAnotherKey)
{
    // A slash or backslash separates groups in a QSettings key, and an empty code leaves no name
    // at all. These codes have at most four characters, so cutting them to four does not remove
    // the separator.
    for (const char* code : { "", "A/B", "..\\x", "/" }) {
        EXPECT_FALSE(RegStatusWriter(code).WriteStatus('M')) << code;
    }
    EXPECT_TRUE(SharedSettings().allKeys().isEmpty());
}

} // namespace

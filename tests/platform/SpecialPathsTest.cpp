#include "platform/SpecialPaths.h"

#include "support/TempEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(SpecialPaths, FollowTheEnvironmentAndFallBackBelowHome)
{
    testsupport::TempEnv env;
    EXPECT_EQ(platform::SpecialPaths::dataDir(), env.dataHome());
    EXPECT_EQ(platform::SpecialPaths::configDir(), env.configHome());
    EXPECT_EQ(platform::SpecialPaths::startupDir(), env.configHome() + "/autostart");

    // A relative value is not a base directory and is ignored.
    qputenv("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(platform::SpecialPaths::dataDir(), QDir::homePath() + "/.local/share");
    qputenv("XDG_DATA_HOME", env.dataHome().toLocal8Bit());
}

} // namespace

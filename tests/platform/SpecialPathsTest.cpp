#include "platform/SpecialPaths.h"

#include "support/ScopedEnv.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(SpecialPaths, FollowTheEnvironmentAndFallBackBelowHome)
{
    testsupport::TempEnv env;
    EXPECT_EQ(platform::SpecialPaths::dataDir(), env.dataHome());
    EXPECT_EQ(platform::SpecialPaths::configDir(), env.configHome());
    EXPECT_EQ(platform::SpecialPaths::startupDir(), env.configHome() + "/autostart");

    // A relative value is read as the settings file reads it, so the autostart entry lands
    // beside the settings whatever the environment says.
    testsupport::ScopedEnv data("XDG_DATA_HOME", "relative/data");
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(platform::SpecialPaths::dataDir(), QDir::current().absoluteFilePath("relative/data"));
    const QFileInfo settings(QSettings("Verimont", "Brevantia").fileName());
    EXPECT_EQ(settings.absolutePath(), platform::SpecialPaths::configDir() + "/Verimont");
    EXPECT_EQ(
        platform::SpecialPaths::startupDir(), platform::SpecialPaths::configDir() + "/autostart");

    // Without the variables the folders are the usual ones below home.
    testsupport::ScopedEnv noData("XDG_DATA_HOME");
    testsupport::ScopedEnv noConfig("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::SpecialPaths::dataDir(), QDir::homePath() + "/.local/share");
    EXPECT_EQ(platform::SpecialPaths::configDir(), QDir::homePath() + "/.config");
}

} // namespace

// The wizard as a person sees it start, on an X server of the test's own: watched from outside,
// its window shows the first page from the moment it is mapped.
#include "support/XFrames.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Start {
    const char* name;
    const char* program;
    // The locale the wizard starts in; it switches to its script's language before it shows.
    const char* locale;
};

TEST(FirstFrameTest, TheWindowIsMappedWithItsFirstPageDrawn)
{
    xframes::PrivateDisplay display;
    if (display.Name().isEmpty())
        GTEST_SKIP() << "no Xvfb to run an X server of our own";
    const Start starts[] = { { "international", BREVANT_PROGRAM_INTL, "en_GB.UTF-8" },
        { "international in French", BREVANT_PROGRAM_INTL, "fr_FR.UTF-8" },
        { "US", BREVANT_PROGRAM_US, "en_US.UTF-8" } };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", home.path());
        environment.insert("LANG", start.locale);
        environment.insert("LC_ALL", start.locale);
        QString why;
        std::optional<xframes::FirstFrames> seen = xframes::Watch(
            display.Name(), QString::fromLocal8Bit(start.program), {}, environment, &why);
        ASSERT_TRUE(seen) << why.toStdString();
        EXPECT_TRUE(seen->firstFrameIsPage)
            << seen->framesBeforePage << " frames were seen before the page, the first "
            << seen->mappedMs << " ms after the start";
    }
}

} // namespace

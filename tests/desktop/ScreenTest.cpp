/*
 * Checks that the vertical logical DPI is the primary screen's value rounded to the nearest
 * integer, and that a test value replaces it until cleared.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Screen;

class ScreenTest : public testing::Test {
protected:
    void TearDown() override { Screen::SetTestDpi(std::nullopt); }
};

TEST_F(ScreenTest, ReadsThePrimaryScreenRounded)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    double dpi = screen->logicalDotsPerInchY();
    EXPECT_EQ(Screen::LogicalDpiY(), static_cast<int>(std::lround(dpi)));
}

TEST_F(ScreenTest, TestDpiOverridesTheScreenUntilCleared)
{
    int real = Screen::LogicalDpiY();
    // real + 1 differs from the screen's own value on every machine, so that override cannot pass
    // by coincidence.
    for (int dpi : { 120, 144, real + 1 }) {
        Screen::SetTestDpi(dpi);
        EXPECT_EQ(Screen::LogicalDpiY(), dpi);
    }
    Screen::SetTestDpi(std::nullopt);
    EXPECT_EQ(Screen::LogicalDpiY(), real);
}

} // namespace

/*
 * Checks that LogicalDpiY() gives the primary screen's vertical DPI rounded to a whole number, and
 * that a FixedDpi replaces that value until it is destroyed.
 */
#include "platform/Screen.h"
#include "support/TestPlatform.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Screen;

class ScreenTest : public testing::Test { };

TEST_F(ScreenTest, ReadsThePrimaryScreenRounded)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    double dpi = screen->logicalDotsPerInchY();
    EXPECT_EQ(Screen::LogicalDpiY(), static_cast<int>(std::lround(dpi)));
}

TEST_F(ScreenTest, AStandInScreenServesUntilItGoes)
{
    int real = Screen::LogicalDpiY();
    {
        testsupport::FixedDpi fixed(120);
        for (int dpi : { 120, 144, real + 1 }) {
            fixed.Set(dpi);
            EXPECT_EQ(Screen::LogicalDpiY(), dpi);
        }
    }
    EXPECT_EQ(Screen::LogicalDpiY(), real);
}

} // namespace

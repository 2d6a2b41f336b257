#pragma once

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>

namespace testsupport {

/// Whether Qt speaks to a screen reader's bus, as under tests/app/screen/a11y-bus-run.sh; on
/// a real X server it connects a moment after the program starts. Qt tells nobody anything
/// while no reader listens.
inline bool ScreenReaderListens()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
}

} // namespace testsupport

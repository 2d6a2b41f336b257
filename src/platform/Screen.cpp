#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace platform {

namespace {

constexpr int kDefaultDpi = 96;

std::optional<int>& TestDpi()
{
    static std::optional<int> dpi;
    return dpi;
}

} // namespace

int Screen::LogicalDpiY()
{
    if (TestDpi())
        return *TestDpi();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kDefaultDpi;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : kDefaultDpi;
}

void Screen::SetTestDpi(std::optional<int> dpi)
{
    TestDpi() = dpi;
}

} // namespace platform

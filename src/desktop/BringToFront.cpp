#include "desktop/BringToFront.h"

#include <QGuiApplication>
#include <QWidget>

namespace platform {

namespace {

// The platforms that draw into memory keep no stacking order and complain when asked.
bool StacksWindows()
{
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal")
        && name != QLatin1String("minimalegl");
}

} // namespace

void BringToFront(QWidget& window)
{
    if (StacksWindows())
        window.raise();
    window.activateWindow();
}

} // namespace platform

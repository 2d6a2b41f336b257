/*
 * Registers three callbacks through which display-free code reaches the desktop: the message box
 * presenter, the source of the screen's DPI and the opener of URLs. The DPI callback looks for the
 * screen when it runs, not at installation.
 */
#include "desktop/DesktopServices.h"

#include "desktop/MessageBoxDialog.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QtMath>

namespace platform {

void DesktopServices::Install()
{
    MessageBox::SetPresenter(&MessageBoxDialog::Show);
    Screen::SetDpiSource([]() -> std::optional<int> {
        // A plain QCoreApplication, or none at all, has no screens to ask.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return qRound(screen->logicalDotsPerInchY());
    });
    Shell::SetUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

} // namespace platform

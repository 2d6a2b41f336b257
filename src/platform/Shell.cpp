/*
 * Checks web addresses and program paths, then passes them to the shell service in use, so a
 * refused address or an empty path does not reach a test's replacement either. The real service
 * gives addresses to the installed opener, reporting false when there is none, and starts programs
 * as detached processes.
 */
#include "platform/Shell.h"

#include "platform/Ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace platform {

namespace {

class DesktopShell final : public ShellService {
public:
    // Only a desktop has a handler for web addresses.
    bool OpenUrl(const QUrl& url) override { return opener && opener(url); }
    bool StartProgram(const QString& path, const QStringList& args) override
    {
        return QProcess::startDetached(path, args);
    }

    Shell::UrlOpener opener;
};

DesktopShell& TheShell()
{
    static DesktopShell shell;
    return shell;
}

} // namespace

ShellService& ShellService::Real()
{
    return TheShell();
}

bool Shell::IsOpenableUrl(std::string_view address)
{
    // Strict parsing rejects malformed text instead of repairing it.
    QUrl url(FromAnsi(address).trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    QString scheme = url.scheme().toLower();
    if (scheme == "mailto")
        return !url.path().isEmpty();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool Shell::openUrl(std::string_view address)
{
    if (!IsOpenableUrl(address))
        return false;
    QUrl url(FromAnsi(address).trimmed(), QUrl::StrictMode);
    return Service<ShellService>::Get().OpenUrl(url);
}

bool Shell::startProgram(const QString& path, const QStringList& args)
{
    if (path.isEmpty())
        return false;
    return Service<ShellService>::Get().StartProgram(path, args);
}

QString Shell::programPath()
{
    return QCoreApplication::applicationFilePath();
}

bool Shell::RunsFromBuildTree()
{
    // The programs lie a folder or two below the build tree's top, where CMake keeps its cache.
    constexpr int kLevels = 4;
    // The link leads to the running file whatever the working folder is. Dropping the last section
    // leaves its folder: /b/src/app gives /b/src.
    QDir folder
        = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    // Looks in the program's own folder and at most three above it, stopping early at the root.
    for (int level = 0; level < kLevels; ++level) {
        if (folder.exists(QStringLiteral("CMakeCache.txt")))
            return true;
        if (!folder.cdUp())
            return false;
    }
    return false;
}

void Shell::SetUrlOpener(UrlOpener opener)
{
    TheShell().opener = std::move(opener);
}

} // namespace platform

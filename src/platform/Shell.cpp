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
Shell::Recorder g_recorder;
Shell::UrlOpener g_opener;
} // namespace

bool Shell::IsOpenableUrl(std::string_view address)
{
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
    if (g_recorder)
        return g_recorder(url.toString(), {});
    // Only a desktop has a handler for web addresses.
    return g_opener && g_opener(url);
}

bool Shell::startProgram(const QString& path, const QStringList& args)
{
    if (path.isEmpty())
        return false;
    if (g_recorder)
        return g_recorder(path, args);
    return QProcess::startDetached(path, args);
}

QString Shell::programPath()
{
    return QCoreApplication::applicationFilePath();
}

bool Shell::RunsFromBuildTree()
{
    // The programs lie a folder or two below the build tree's top, where CMake keeps its cache.
    constexpr int kLevels = 4;
    QDir folder
        = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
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
    g_opener = std::move(opener);
}

void Shell::SetRecorder(Recorder recorder)
{
    g_recorder = std::move(recorder);
}

} // namespace platform

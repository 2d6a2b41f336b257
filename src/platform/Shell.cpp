#include "platform/Shell.h"

#include "platform/Ansi.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
Shell::Recorder g_recorder;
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
    return QDesktopServices::openUrl(url);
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

void Shell::SetRecorder(Recorder recorder)
{
    g_recorder = std::move(recorder);
}

} // namespace platform

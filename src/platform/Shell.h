#pragma once

#include <QString>
#include <QStringList>

class QUrl;

#include <functional>
#include <string_view>

namespace platform {

/// Opening web addresses and starting programs, never through a shell.
class Shell {
public:
    /// Opens an http, https or mailto address with the desktop's handler; any other address
    /// is refused. True when the address was handed over.
    static bool openUrl(std::string_view address);
    static bool IsOpenableUrl(std::string_view address);

    /// Starts a program detached, with its arguments passed as they are.
    static bool startProgram(const QString& path, const QStringList& args);
    static QString programPath();
    /// Whether this program runs where it was built (a CMake build tree above it), not from
    /// an installed copy. Needs no application object.
    static bool RunsFromBuildTree();

    /// Hands a checked address to the desktop's handler; set by DesktopServices::Install.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    static void SetUrlOpener(UrlOpener opener);

    /// Test hook: when set, openUrl and startProgram call it instead of the desktop and report
    /// what it returns.
    using Recorder = std::function<bool(const QString& what, const QStringList& args)>;
    static void SetRecorder(Recorder recorder);
};

} // namespace platform

#pragma once

#include "platform/Service.h"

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
    [[nodiscard]] static bool openUrl(std::string_view address);
    [[nodiscard]] static bool IsOpenableUrl(std::string_view address);

    /// Starts a program detached, with its arguments passed as they are.
    [[nodiscard]] static bool startProgram(const QString& path, const QStringList& args);
    static QString programPath();
    /// Whether this program runs where it was built (a CMake build tree above it), not from
    /// an installed copy. Needs no application object.
    [[nodiscard]] static bool RunsFromBuildTree();

    /// Hands a checked address to the desktop's handler; set by DesktopServices::Install.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    static void SetUrlOpener(UrlOpener opener);
};

/// What opens a checked address and starts a program (Service<ShellService>); tests put a
/// recorder in place.
class ShellService {
public:
    virtual ~ShellService() = default;
    [[nodiscard]] virtual bool OpenUrl(const QUrl& url) = 0;
    [[nodiscard]] virtual bool StartProgram(const QString& path, const QStringList& args) = 0;
    /// The desktop's handler and a detached process.
    static ShellService& Real();
};

} // namespace platform

#pragma once

#include <QString>

namespace platform {

/// The folders the program keeps its files in, found as QStandardPaths finds them.
class SpecialPaths {
public:
    /// $XDG_DATA_HOME, or ~/.local/share: where the status file lives.
    static QString dataDir();
    /// $XDG_CONFIG_HOME, or ~/.config.
    static QString configDir();
    /// Where login entries go: the autostart folder below configDir().
    static QString startupDir();
};

} // namespace platform

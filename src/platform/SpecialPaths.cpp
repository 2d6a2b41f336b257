#include "platform/SpecialPaths.h"

#include <QDir>

namespace platform {

namespace {

// The variable when it names an absolute folder, as the base-directory rules require;
// otherwise the fallback below the home folder.
QString XdgDir(const char* variable, const char* fallback)
{
    QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + "/" + fallback);
}

} // namespace

QString SpecialPaths::dataDir()
{
    return XdgDir("XDG_DATA_HOME", ".local/share");
}

QString SpecialPaths::configDir()
{
    return XdgDir("XDG_CONFIG_HOME", ".config");
}

QString SpecialPaths::startupDir()
{
    return configDir() + "/autostart";
}

} // namespace platform

#include "platform/SpecialPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

// The same lookup as the settings file's, so the status file, the settings and the autostart
// entry always agree on where the base folders are. A relative value is taken from the
// working folder, as the settings file takes it.
QString Location(QStandardPaths::StandardLocation location)
{
    return QDir::cleanPath(
        QDir::current().absoluteFilePath(QStandardPaths::writableLocation(location)));
}

} // namespace

QString SpecialPaths::dataDir()
{
    return Location(QStandardPaths::GenericDataLocation);
}

QString SpecialPaths::configDir()
{
    return Location(QStandardPaths::GenericConfigLocation);
}

QString SpecialPaths::startupDir()
{
    return configDir() + "/autostart";
}

} // namespace platform

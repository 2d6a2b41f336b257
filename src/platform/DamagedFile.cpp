/*
 * Copies a file's bytes into a new, time-stamped file beside it and logs the outcome. The original
 * is only read, and a failure at any step gives an empty result.
 */
#include "platform/DamagedFile.h"

#include <QDateTime>
#include <QFile>

namespace platform {

std::optional<QString> KeepDamagedCopy(const QString& path)
{
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly)) {
        qWarning("%s could not be read, so it is kept as it is.", qUtf8Printable(path));
        return std::nullopt;
    }
    const QByteArray bytes = original.readAll();
    const QString stamp
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    const QString copyPath = path + QStringLiteral(".damaged-") + stamp;
    // Created private, so the personal data in it is never readable by others.
    QFile copy(copyPath);
    // A failed readAll shows only in error(), so that is checked before a copy is created. NewOnly
    // refuses a name already taken, which keeps an earlier copy from being overwritten.
    const bool opened = original.error() == QFileDevice::NoError
        && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Writes are buffered, so a full disk may show only at the flush.
    if (!opened || copy.write(bytes) != bytes.size() || !copy.flush()) {
        if (opened)
            copy.remove();
        qWarning("%s is damaged and could not be copied aside, so it is kept as it is.",
            qUtf8Printable(path));
        return std::nullopt;
    }
    qWarning("%s was damaged; its bytes are kept in %s.", qUtf8Printable(path),
        qUtf8Printable(copyPath));
    return copyPath;
}

} // namespace platform

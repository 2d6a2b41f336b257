#pragma once

#include <QFile>
#include <QString>

#include <optional>
#include <string>

namespace commstest {

// What a sink left on disk, read without disturbing a file it still holds open.
inline std::optional<std::string> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace commstest

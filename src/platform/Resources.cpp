#include "platform/Resources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {

QString Resources::Path(std::string_view kind, std::string_view name)
{
    return QStringLiteral(":/%1/%2").arg(
        QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())),
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

std::optional<std::string_view> Resources::Text(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    QResource res(Path("TEXT", name));
    if (!res.isValid() || QFileInfo(res.absoluteFilePath()).isDir())
        return std::nullopt;
    // Resources are compiled uncompressed, so the data pointer is the bytes in the binary.
    if (res.compressionAlgorithm() != QResource::NoCompression)
        return std::nullopt;
    return std::string_view(
        reinterpret_cast<const char*>(res.data()), static_cast<std::size_t>(res.size()));
}

std::optional<QByteArray> Resources::Bytes(std::string_view kind, std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    // An uncompressed resource is handed out in place: nothing is copied or decompressed
    // until someone reads it.
    QResource res(Path(kind, name));
    if (res.isValid() && res.data() && res.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), res.size());
    QFile file(Path(kind, name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<std::string> Resources::String(int number)
{
    auto bytes = Bytes("STRING", std::to_string(number));
    if (!bytes)
        return std::nullopt;
    return bytes->toStdString();
}

std::optional<QByteArray> Resources::Bitmap(std::string_view name)
{
    return Bytes("BITMAP", name);
}

std::optional<QByteArray> Resources::Icon(int number)
{
    return Bytes("ICON", std::to_string(number));
}

QString Resources::DialogTemplate(int number)
{
    QString path = Path("DIALOG", std::to_string(number) + ".ui");
    return QFile::exists(path) ? path : QString();
}

std::optional<QByteArray> Resources::Program(std::string_view name)
{
    return Bytes("PROGRAM", name);
}

void Resources::ReleasePictureBytes()
{
    // Only whole pages that hold nothing but pictures: the rest of the read-only data stays.
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (QDirIterator it(QStringLiteral(":/BITMAP"), QDir::Files); it.hasNext();) {
        QResource res(it.next());
        if (!res.data() || res.compressionAlgorithm() != QResource::NoCompression)
            continue;
        const auto start = reinterpret_cast<std::uintptr_t>(res.data());
        low = std::min(low, start);
        high = std::max(high, start + std::uintptr_t(res.size()));
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    low = (low + page - 1) / page * page;
    high = high / page * page;
    if (low < high)
        madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

} // namespace platform

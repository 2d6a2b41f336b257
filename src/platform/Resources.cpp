#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// The span of the program file's resources handed out in place so far; pictures are also read
// on other threads.
std::mutex g_spanLock;
std::uintptr_t g_spanLow = UINTPTR_MAX;
std::uintptr_t g_spanHigh = 0;

const void* InPlace(const QResource& res)
{
    const auto start = reinterpret_cast<std::uintptr_t>(res.data());
    const std::lock_guard<std::mutex> hold(g_spanLock);
    g_spanLow = std::min(g_spanLow, start);
    g_spanHigh = std::max(g_spanHigh, start + std::uintptr_t(res.size()));
    return res.data();
}

struct Span {
    std::uintptr_t low;
    std::uintptr_t high;
};

// The read-only segment of the program or of a library that holds the address: pages of
// anything else (the heap, data written since loading) must never be given back.
std::optional<Span> ReadOnlySegmentOf(std::uintptr_t address)
{
    struct Search {
        std::uintptr_t address;
        std::optional<Span> found;
    } search { address, std::nullopt };
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || (header.p_flags & PF_W))
                    continue;
                const std::uintptr_t low = info->dlpi_addr + header.p_vaddr;
                if (s->address >= low && s->address < low + header.p_memsz) {
                    s->found = Span { low, low + header.p_memsz };
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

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
        static_cast<const char*>(InPlace(res)), static_cast<std::size_t>(res.size()));
}

std::optional<QByteArray> Resources::Bytes(std::string_view kind, std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    // An uncompressed resource is handed out in place: nothing is copied or decompressed
    // until someone reads it.
    QResource res(Path(kind, name));
    if (res.isValid() && res.data() && res.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(static_cast<const char*>(InPlace(res)), res.size());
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
    // Number 2011 gives ":/DIALOG/2011.ui".
    QString path = Path("DIALOG", std::to_string(number) + ".ui");
    return QFile::exists(path) ? path : QString();
}

std::optional<QByteArray> Resources::Program(std::string_view name)
{
    return Bytes("PROGRAM", name);
}

void Resources::ReleaseReadPages()
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::lock_guard<std::mutex> hold(g_spanLock);
    const std::optional<Span> segment
        = g_spanHigh != 0 ? ReadOnlySegmentOf(g_spanLow) : std::nullopt;
    if (!segment)
        return;
    // Only whole pages within what was handed out: the rest of the read-only data stays.
    const std::uintptr_t low = (g_spanLow + page - 1) / page * page;
    const std::uintptr_t high = std::min(g_spanHigh, segment->high) / page * page;
    if (low < high)
        madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

} // namespace platform

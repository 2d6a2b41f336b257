#include "elements/PictureData.h"

#include "platform/Resources.h"

#include <QBuffer>
#include <QImageReader>
#include <QtGlobal>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace elements {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t GetLittleEndian16(const QByteArray& bytes, qsizetype at)
{
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    return static_cast<std::uint8_t>(bytes[at])
        | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

std::uint32_t GetLittleEndian32(const QByteArray& bytes, qsizetype at)
{
    return GetLittleEndian16(bytes, at) | GetLittleEndian16(bytes, at + 2) << 16;
}

std::uint32_t GetBigEndian32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

void PutLittleEndian32(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// Colour-table entries: the count of colours used when the information header gives one,
// otherwise the full table of a 1, 4 or 8-bit picture, otherwise none.
std::uint64_t ColourTableBytes(const QByteArray& dib, std::uint32_t headerSize)
{
    if (headerSize == kCoreHeaderSize) {
        std::uint32_t bits = GetLittleEndian16(dib, 10);
        return bits <= 8 ? (std::uint64_t(1) << bits) * 3 : 0;
    }
    std::uint32_t bits = GetLittleEndian16(dib, 14);
    std::uint64_t entries = GetLittleEndian32(dib, 32);
    if (entries == 0 && (bits == 1 || bits == 4 || bits == 8))
        entries = std::uint64_t(1) << bits;
    std::uint64_t bytes = entries * 4;
    // An information header with bit-field compression is followed by its three masks.
    if (headerSize == kInfoHeaderSize && GetLittleEndian32(dib, 16) == kBitFields)
        bytes += 12;
    return bytes;
}

// Resource compilers keep bitmaps without the file header that the BMP decoder expects; the
// header only says where the pixels start, after the bitmap header and its colour table.
QByteArray WithFileHeader(const QByteArray& dib)
{
    if (dib.startsWith("BM"))
        return dib;
    std::uint32_t headerSize = GetLittleEndian32(dib, 0);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize)
        return dib;
    std::uint64_t pixels
        = kFileHeaderSize + std::uint64_t(headerSize) + ColourTableBytes(dib, headerSize);
    std::uint64_t total = kFileHeaderSize + std::uint64_t(dib.size());
    if (pixels > total || total > std::numeric_limits<std::uint32_t>::max())
        return dib;
    QByteArray file("BM");
    PutLittleEndian32(file, static_cast<std::uint32_t>(total));
    PutLittleEndian32(file, 0);
    PutLittleEndian32(file, static_cast<std::uint32_t>(pixels));
    file.append(dib);
    return file;
}

struct BitmapLayout {
    std::int64_t width = 0;
    std::int64_t rows = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kRgb;
    std::int64_t pixels = 0;
};

BitmapLayout LayoutOf(const QByteArray& file)
{
    constexpr qsizetype kInfo = kFileHeaderSize;
    BitmapLayout layout;
    std::int64_t height = 0;
    if (GetLittleEndian32(file, kInfo) == kCoreHeaderSize) {
        layout.width = GetLittleEndian16(file, kInfo + 4);
        height = GetLittleEndian16(file, kInfo + 6);
        layout.bits = GetLittleEndian16(file, kInfo + 10);
    } else {
        layout.width = static_cast<std::int32_t>(GetLittleEndian32(file, kInfo + 4));
        height = static_cast<std::int32_t>(GetLittleEndian32(file, kInfo + 8));
        layout.bits = GetLittleEndian16(file, kInfo + 14);
        layout.compression = GetLittleEndian32(file, kInfo + 16);
    }
    // A negative height stores the rows top-down.
    layout.rows = height < 0 ? -height : height;
    layout.pixels = GetLittleEndian32(file, 10);
    return layout;
}

// The run-length pixels: every run stays within its row and the picture, and the stream
// holds its end mark before the data runs out.
bool HasAllRuns(const QByteArray& file, const BitmapLayout& layout)
{
    const auto byte = [&file](std::int64_t at) {
        return static_cast<std::uint8_t>(file.at(static_cast<qsizetype>(at)));
    };
    std::int64_t at = layout.pixels;
    std::int64_t x = 0;
    std::int64_t y = 0;
    while (at + 2 <= file.size()) {
        const std::uint8_t count = byte(at);
        const std::uint8_t code = byte(at + 1);
        at += 2;
        if (count > 0) {
            x += count;
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (at + 2 > file.size())
                return false;
            x += byte(at);
            y += byte(at + 1);
            at += 2;
        } else {
            const std::int64_t bytes = layout.compression == kRle8 ? code : (code + 1) / 2;
            x += code;
            at += (bytes + 1) / 2 * 2;
        }
        if (x > layout.width || y > layout.rows || (y == layout.rows && x > 0))
            return false;
    }
    return false;
}

bool IsWholeBitmap(const QByteArray& file)
{
    const BitmapLayout layout = LayoutOf(file);
    const bool coding = layout.compression == kRgb
        || (layout.compression == kRle8 && layout.bits == 8)
        || (layout.compression == kRle4 && layout.bits == 4)
        || (layout.compression == kBitFields && (layout.bits == 16 || layout.bits == 32));
    constexpr std::array<std::uint32_t, 6> kDepths = { 1, 4, 8, 16, 24, 32 };
    if (!coding || std::find(kDepths.begin(), kDepths.end(), layout.bits) == kDepths.end()
        || layout.width <= 0 || layout.rows == 0 || layout.pixels > file.size())
        return false;
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return HasAllRuns(file, layout);
    // The decoder accepts a picture whose rows stop early and leaves the missing ones unset.
    const std::int64_t stride = (layout.width * layout.bits + 31) / 32 * 4;
    return stride <= file.size() && layout.pixels + stride * layout.rows <= file.size();
}

std::uint32_t Crc32(const char* data, qsizetype size)
{
    // zlib's own, several bytes a step: every picture of every page is checked at the start.
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), std::size_t(size)));
}

// Chunk by chunk: a header first, image data, an end, and every check sum right.
bool IsWholePng(const QByteArray& file)
{
    qsizetype at = static_cast<qsizetype>(kPngSignature.size());
    bool header = false;
    bool data = false;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = GetBigEndian32(file, at);
        if (length > static_cast<std::uint64_t>(file.size() - at - 12))
            return false;
        const QByteArray type = file.mid(at + 4, 4);
        if (Crc32(file.constData() + at + 4, length + 4) != GetBigEndian32(file, at + 8 + length))
            return false;
        if (!header && type != "IHDR")
            return false;
        header = true;
        data = data || type == "IDAT";
        if (type == "IEND")
            return data;
        at += 12 + length;
    }
    return false;
}

} // namespace

bool IsWholePicture(const PictureFile& file)
{
    return std::string_view(file.format) == "PNG" ? IsWholePng(file.bytes)
                                                  : IsWholeBitmap(file.bytes);
}

std::optional<PictureFile> ReadPicture(std::string_view name, PictureState* state)
{
    PictureState ignored;
    PictureState& result = state ? *state : ignored;
    std::optional<QByteArray> bytes = platform::Resources::Bitmap(name);
    if (!bytes) {
        result = PictureState::Missing;
        return std::nullopt;
    }
    PictureFile file;
    if (bytes->startsWith(QByteArray(kPngSignature.data(), kPngSignature.size()))) {
        file = { *bytes, "PNG" };
    } else {
        file = { WithFileHeader(*bytes), "BMP" };
        if (!file.bytes.startsWith("BM"))
            file.bytes.clear();
    }
    if (!IsWholePicture(file)) {
        result = PictureState::Damaged;
        // The vendor's artwork is broken: say so now rather than draw an empty rectangle.
        qWarning("The picture \"%.*s\" is damaged: nothing is drawn.",
            static_cast<int>(name.size()), name.data());
        return std::nullopt;
    }
    result = PictureState::Whole;
    return file;
}

namespace {

// The reader stays with the format named; it neither guesses nor asks the plugins.
template <typename Use> auto WithReader(const PictureFile& file, Use use)
{
    QByteArray bytes = file.bytes;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, file.format);
    reader.setAutoDetectImageFormat(false);
    return use(reader);
}

} // namespace

QImage DecodePicture(const PictureFile& file)
{
    return WithReader(file, [](QImageReader& reader) { return reader.read(); });
}

QSize PictureSize(const PictureFile& file)
{
    return WithReader(
        file, [](QImageReader& reader) { return reader.canRead() ? reader.size() : QSize(); });
}

} // namespace elements

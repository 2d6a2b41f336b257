#include "elements/CDIB.h"

#include "elements/PictureRatio.h"
#include "platform/Resources.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBitFields = 3;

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

// The decoder accepts a picture whose rows stop early and leaves the missing ones unset;
// a picture that is cut short is no picture.
bool HasAllPixels(const QByteArray& file)
{
    constexpr qsizetype kInfo = kFileHeaderSize;
    std::uint32_t headerSize = GetLittleEndian32(file, kInfo);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (headerSize == kCoreHeaderSize) {
        width = GetLittleEndian16(file, kInfo + 4);
        height = GetLittleEndian16(file, kInfo + 6);
        bits = GetLittleEndian16(file, kInfo + 10);
    } else {
        width = static_cast<std::int32_t>(GetLittleEndian32(file, kInfo + 4));
        height = static_cast<std::int32_t>(GetLittleEndian32(file, kInfo + 8));
        bits = GetLittleEndian16(file, kInfo + 14);
        compression = GetLittleEndian32(file, kInfo + 16);
    }
    // Run-length and embedded pictures carry their own lengths.
    if (compression != 0 && compression != kBitFields)
        return true;
    // A negative height stores the rows top-down.
    std::int64_t rows = height < 0 ? -height : height;
    std::int64_t stride = (std::max<std::int64_t>(width, 0) * bits + 31) / 32 * 4;
    if (stride > file.size())
        return rows == 0;
    std::int64_t end = std::int64_t(GetLittleEndian32(file, 10)) + stride * rows;
    return end <= file.size();
}

} // namespace

CDIB::CDIB() = default;

CDIB::~CDIB() = default;

namespace {

// The resource as a whole BMP file, when it is one that can be decoded whole.
std::optional<QByteArray> BitmapFile(const std::string& name)
{
    std::optional<QByteArray> bytes = platform::Resources::Bitmap(name);
    if (!bytes)
        return std::nullopt;
    QByteArray file = WithFileHeader(*bytes);
    if (!file.startsWith("BM") || !HasAllPixels(file))
        return std::nullopt;
    return file;
}

} // namespace

bool CDIB::LoadFromResource(std::string_view name)
{
    m_name = std::string(name);
    m_size = QSize();
    m_image = QImage();
    m_decoded = false;
    m_ratio = 1.0;
    // Only the variant the screen needs is sized now, and decoded when first drawn.
    const qreal ratio = elements::PictureRatio();
    if (ratio > 1.0) {
        if (std::optional<QByteArray> scaled
            = platform::Resources::Bitmap(elements::ScaledPictureName(m_name, ratio))) {
            QBuffer buffer(&*scaled);
            QImageReader reader(&buffer, "PNG");
            const QSize size = reader.canRead() ? reader.size() : QSize();
            if (size.isValid() && !size.isEmpty()) {
                m_ratio = ratio;
                m_size = (QSizeF(size) / ratio).toSize();
                return true;
            }
        }
    }
    std::optional<QByteArray> file = BitmapFile(m_name);
    if (!file)
        return false;
    QBuffer buffer(&*file);
    QImageReader reader(&buffer, "BMP");
    QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty())
        return false;
    m_size = size;
    return true;
}

const QImage& CDIB::Image() const
{
    if (!m_decoded && IsLoaded()) {
        m_decoded = true;
        if (m_ratio > 1.0)
            m_image = elements::LoadScaledPicture(m_name, m_ratio);
        else if (std::optional<QByteArray> file = BitmapFile(m_name))
            m_image = QImage::fromData(*file, "BMP");
    }
    return m_image;
}

bool CDIB::LoadFromResource(int identifier)
{
    return LoadFromResource(std::to_string(identifier));
}

void CDIB::PaintScaled(QPainter& painter, int width, int height) const
{
    const QImage& image = Image();
    if (image.isNull())
        return;
    const QSize size = GetSize();
    QRect area(0, 0, std::min(width, size.width()), std::min(height, size.height()));
    if (area.isEmpty())
        return;
    const qreal ratio = image.devicePixelRatio();
    painter.drawImage(
        QRectF(area), image, QRectF(0, 0, area.width() * ratio, area.height() * ratio));
}

QSize CDIB::GetSize() const
{
    // In page pixels, whatever the ratio the picture was drawn at.
    return IsLoaded() ? m_size : QSize(0, 0);
}

int CDIB::RealizePalette(QWidget*, bool)
{
    return 0;
}

void CDIB::SetBackgroundPalette(bool on)
{
    m_backgroundPalette = on;
}

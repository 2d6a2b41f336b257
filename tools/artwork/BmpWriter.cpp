/*
 * Turns a picture into the bytes of an uncompressed 24-bit bitmap and puts them in a file. Encode
 * works out the sizes first, since the headers carry them, then fills one buffer at fixed offsets
 * through the little-endian helpers and copies the pixels in behind the headers. Write encodes the
 * picture and replaces the file on disk.
 */
#include "artwork/BmpWriter.h"

#include <QImage>
#include <QSaveFile>

#include <cstdint>

namespace artwork {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 24;
// 96 dots per inch, the screen the pages are laid out for.
constexpr std::uint32_t kPixelsPerMetre = 3780;

void PutLittleEndian16(QByteArray& out, int at, std::uint16_t value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void PutLittleEndian32(QByteArray& out, int at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray BmpWriter::Encode(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Every row is padded to a multiple of four bytes.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const int pixelOffset = kFileHeaderSize + kInfoHeaderSize;
    const int fileSize = pixelOffset + rowSize * height;

    // The zero fill also supplies the reserved bytes 6 to 9 and the padding at the end of a row,
    // which nothing below writes. A row 10 pixels wide has 30 colour bytes in a rowSize of 32, so
    // two stay zero.
    QByteArray out(fileSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutLittleEndian32(out, 2, static_cast<std::uint32_t>(fileSize));
    PutLittleEndian32(out, 10, static_cast<std::uint32_t>(pixelOffset));

    PutLittleEndian32(out, 14, kInfoHeaderSize);
    PutLittleEndian32(out, 18, static_cast<std::uint32_t>(width));
    // A positive height: rows are stored from the bottom up.
    PutLittleEndian32(out, 22, static_cast<std::uint32_t>(height));
    PutLittleEndian16(out, 26, 1);
    PutLittleEndian16(out, 28, kBitsPerPixel);
    PutLittleEndian32(out, 30, 0); // no compression
    PutLittleEndian32(out, 34, static_cast<std::uint32_t>(rowSize * height));
    PutLittleEndian32(out, 38, kPixelsPerMetre);
    PutLittleEndian32(out, 42, kPixelsPerMetre);
    PutLittleEndian32(out, 46, 0); // no colour table
    PutLittleEndian32(out, 50, 0);

    for (int y = 0; y < height; ++y) {
        const uchar* source = rgb.constScanLine(y);
        // Picture row 0 goes to the last stored row: with a height of 3, y = 0 lands two rows past
        // pixelOffset.
        int at = pixelOffset + (height - 1 - y) * rowSize;
        for (int x = 0; x < width; ++x) {
            // Stored blue, green, red.
            out[at++] = static_cast<char>(source[3 * x + 2]);
            out[at++] = static_cast<char>(source[3 * x + 1]);
            out[at++] = static_cast<char>(source[3 * x]);
        }
    }
    return out;
}

bool BmpWriter::Write(const QImage& image, const QString& path, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = Encode(image);
    // The old file is replaced only by commit; a failed open or a short write returns before it
    // and leaves that file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = path + ": " + file.errorString();
        return false;
    }
    return true;
}

} // namespace artwork

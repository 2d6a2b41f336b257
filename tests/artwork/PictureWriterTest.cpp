/*
 * Checks that a six-pixel image survives encoding to PNG bytes and that writing to disk replaces
 * an existing file or reports the path that failed. The first test reads the header by hand and
 * then decodes the pixels with Qt. The second compares the file with a fresh encoding, so it
 * relies on the same image giving the same bytes twice.
 */
#include "artwork/PictureWriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using artwork::PictureWriter;

// QByteArray holds char, which may be signed, so a byte such as 0x89 could come out negative
// without the cast.
int Byte(const QByteArray& bytes, int at)
{
    return static_cast<std::uint8_t>(bytes[at]);
}

std::uint32_t Big32(const QByteArray& bytes, int at)
{
    return std::uint32_t(Byte(bytes, at)) << 24 | std::uint32_t(Byte(bytes, at + 1)) << 16
        | std::uint32_t(Byte(bytes, at + 2)) << 8 | std::uint32_t(Byte(bytes, at + 3));
}

QImage SixPixels()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    // The channels run from 1 to 18 without a repeat, from (1, 2, 3) to (16, 17, 18), so a swapped
    // channel or pixel shows.
    int value = 1;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x, value += 3)
            image.setPixelColor(x, y, QColor(value, value + 1, value + 2));
    }
    return image;
}

TEST(PictureWriter, StoresExactTwentyFourBitPixelsAsAPng)
{
    const QByteArray bytes = PictureWriter::Encode(SixPixels());
    // The signature takes 8 bytes and the IHDR chunk 25, so the offsets read below all exist.
    ASSERT_GT(bytes.size(), 33);
    EXPECT_EQ(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(Big32(bytes, 16), 3u);
    EXPECT_EQ(Big32(bytes, 20), 2u);
    // Eight bits per channel of red, green and blue: no palette, no alpha.
    EXPECT_EQ(Byte(bytes, 24), 8);
    EXPECT_EQ(Byte(bytes, 25), 2);

    const QImage back = QImage::fromData(bytes);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_FALSE(back.hasAlphaChannel());
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
    const QImage original = SixPixels();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixelColor(x, y), original.pixelColor(x, y)) << x << "," << y;
    }
}

TEST(PictureWriter, WriteReplacesTheFileOrSaysWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("WELC");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, longer picture that must not survive in part");
    }
    QString error;
    ASSERT_TRUE(PictureWriter::Write(SixPixels(), path, &error)) << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), PictureWriter::Encode(SixPixels()));

    const QString nowhere = dir.filePath("missing/WELC");
    EXPECT_FALSE(PictureWriter::Write(SixPixels(), nowhere, &error));
    EXPECT_TRUE(error.contains(nowhere)) << error.toStdString();
}

} // namespace

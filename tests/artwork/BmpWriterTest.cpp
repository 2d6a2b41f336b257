/*
 * Checks the bitmap encoder byte by byte against the 24-bit BMP layout, then by reading the result
 * back with Qt, and checks that writing a file replaces the old content whole or reports the path
 * that failed. Both tests use the same 3 by 2 picture.
 */
#include "artwork/BmpWriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using artwork::BmpWriter;

int Byte(const QByteArray& bytes, int at)
{
    // Plain char may be signed, so without the cast a byte of 200 could read as -56.
    return static_cast<std::uint8_t>(bytes[at]);
}

std::uint32_t Little32(const QByteArray& bytes, int at)
{
    // Each byte is widened to unsigned before shifting; a top byte of 128 or more would not fit a
    // signed int.
    return std::uint32_t(Byte(bytes, at)) | std::uint32_t(Byte(bytes, at + 1)) << 8
        | std::uint32_t(Byte(bytes, at + 2)) << 16 | std::uint32_t(Byte(bytes, at + 3)) << 24;
}

QImage SixPixels()
{
    QImage image(3, 2, QImage::Format_RGB32);
    // The channels take the values 1 to 18, each once, so any swap of rows, pixels or colours
    // shows.
    int value = 1;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x, value += 3)
            image.setPixelColor(x, y, QColor(value, value + 1, value + 2));
    }
    return image;
}

TEST(BmpWriter, StoresRowsBottomUpInBlueGreenRedPaddedToFourBytes)
{
    const QByteArray bytes = BmpWriter::Encode(SixPixels());
    // Rows of three pixels take nine bytes and three of padding.
    ASSERT_EQ(bytes.size(), 54 + 2 * 12);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    // The whole file: 54 bytes of headers and 24 of pixels.
    EXPECT_EQ(Little32(bytes, 2), 78u);
    EXPECT_EQ(Little32(bytes, 10), 54u);
    EXPECT_EQ(Little32(bytes, 14), 40u);
    EXPECT_EQ(Little32(bytes, 18), 3u);
    EXPECT_EQ(Little32(bytes, 22), 2u);
    EXPECT_EQ(Byte(bytes, 26) | Byte(bytes, 27) << 8, 1);
    EXPECT_EQ(Byte(bytes, 28) | Byte(bytes, 29) << 8, 24);
    EXPECT_EQ(Little32(bytes, 30), 0u);
    EXPECT_EQ(Little32(bytes, 34), 24u);
    EXPECT_EQ(Little32(bytes, 46), 0u);

    // The first stored row is the bottom one: pixels (10,11,12), (13,14,15), (16,17,18).
    EXPECT_EQ(Byte(bytes, 54), 12);
    EXPECT_EQ(Byte(bytes, 55), 11);
    EXPECT_EQ(Byte(bytes, 56), 10);
    EXPECT_EQ(Byte(bytes, 62), 16);
    for (int pad = 63; pad < 66; ++pad)
        EXPECT_EQ(Byte(bytes, pad), 0) << pad;
    // The top row follows 12 bytes later, at 54 + 12. Its first pixel (1, 2, 3) is stored as 3, 2,
    // 1.
    EXPECT_EQ(Byte(bytes, 66), 3);
    EXPECT_EQ(Byte(bytes, 67), 2);
    EXPECT_EQ(Byte(bytes, 68), 1);

    const QImage back = QImage::fromData(bytes, "BMP");
    ASSERT_EQ(back.size(), QSize(3, 2));
    const QImage original = SixPixels();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixelColor(x, y), original.pixelColor(x, y)) << x << "," << y;
    }
}

TEST(BmpWriter, WriteReplacesTheFileOrSaysWhyNot)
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
    ASSERT_TRUE(BmpWriter::Write(SixPixels(), path, &error)) << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), BmpWriter::Encode(SixPixels()));

    // The folder "missing" does not exist, so the file cannot be created.
    const QString nowhere = dir.filePath("missing/WELC");
    EXPECT_FALSE(BmpWriter::Write(SixPixels(), nowhere, &error));
    EXPECT_TRUE(error.contains(nowhere)) << error.toStdString();
}

} // namespace

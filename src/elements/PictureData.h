#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>
#include <string_view>

namespace elements {

/// A picture resource as the image decoders take it: a PNG as stored, a BMP with its file
/// header (a bare bitmap, as resource compilers keep them, gets one).
struct PictureFile {
    QByteArray bytes;
    const char* format = "BMP";
};

enum class PictureState { Whole, Missing, Damaged };

/// The named resource, checked whole without decoding its pixels: a damaged one is found
/// when the picture is sized, not when it is first drawn. Nothing unless state is Whole.
[[nodiscard]] std::optional<PictureFile> ReadPicture(
    std::string_view name, PictureState* state = nullptr);

/// Whether the file's data is whole: every pixel row or run is there, within the picture,
/// and for a PNG every chunk's check sum holds.
[[nodiscard]] bool IsWholePicture(const PictureFile& file);

/// The file's pixels, or its size, read by Qt's own decoder for its format. The image plugins
/// are never asked: asking loads every one of them, and their libraries, to find none needed.
QImage DecodePicture(const PictureFile& file);
QSize PictureSize(const PictureFile& file);

} // namespace elements

#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace artwork {

/// Writes pictures the way the wizard's resources carry them: PNGs of 24-bit pixels (eight
/// bits of red, green and blue, no palette and no alpha), marked for 96 dots per inch.
class PictureWriter {
public:
    static QByteArray Encode(const QImage& image);
    /// Replaces the file in one step, so an interrupted build never leaves half a picture.
    [[nodiscard]] static bool Write(const QImage& image, const QString& path, QString* error);
};

} // namespace artwork

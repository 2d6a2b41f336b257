#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace artwork {

/// Writes pictures the way the wizard's resources carry them: uncompressed 24-bit
/// device-independent bitmaps with an information header and no colour table.
class BmpWriter {
public:
    static QByteArray Encode(const QImage& image);
    /// Replaces the file in one step, so an interrupted build never leaves half a picture.
    static bool Write(const QImage& image, const QString& path, QString* error);
};

} // namespace artwork

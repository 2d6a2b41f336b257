#include "artwork/PictureWriter.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

namespace artwork {

namespace {

// 96 dots per inch, the screen the pages are laid out for; a new QImage says 72.
constexpr int kDotsPerMetre = 3780;

} // namespace

QByteArray PictureWriter::Encode(const QImage& image)
{
    // Compressed, the pages take a fortieth of their bitmap size; the pixels stay exact.
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    rgb.setDotsPerMeterX(kDotsPerMetre);
    rgb.setDotsPerMeterY(kDotsPerMetre);
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly) || !rgb.save(&buffer, "PNG"))
        return {};
    return out;
}

bool PictureWriter::Write(const QImage& image, const QString& path, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = Encode(image);
    if (bytes.isEmpty()) {
        if (error)
            *error = path + ": the picture is empty";
        return false;
    }
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = path + ": " + file.errorString();
        return false;
    }
    return true;
}

} // namespace artwork

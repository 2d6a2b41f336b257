/*
 * Loads a button's two pictures once, at construction, and afterwards only draws the one asked
 * for, so painting reads no resources.
 */
#include "elements/BitmapPair.h"

#include "elements/PictureRatio.h"
#include "platform/Resources.h"

#include <QPainter>

#include <string>

namespace elements {

namespace {

// The variant for the screen's ratio wins, then the plain BMP. A missing resource gives a null
// image, which Paint skips.
QImage LoadBitmap(std::string_view name)
{
    QImage scaled = LoadScaledPicture(name, PictureRatio());
    if (!scaled.isNull())
        return scaled;
    std::optional<QByteArray> bytes = platform::Resources::Bitmap(name);
    if (!bytes)
        return {};
    return QImage::fromData(*bytes, "BMP");
}

} // namespace

BitmapPair::BitmapPair(std::string_view word)
    : m_word(word)
    , m_normal(LoadBitmap(std::string(word) + "U"))
    , m_pressed(LoadBitmap(std::string(word) + "D"))
{
}

void BitmapPair::Paint(QPainter& painter, bool pressed) const
{
    const QImage& image = Image(pressed);
    if (!image.isNull())
        painter.drawImage(0, 0, image);
}

} // namespace elements

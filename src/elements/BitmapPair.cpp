#include "elements/BitmapPair.h"

#include "elements/PictureRatio.h"
#include "platform/Resources.h"

#include <QPainter>

#include <string>

namespace elements {

namespace {

// Whether the picture, the variant the screen needs or else the plain one, is there whole.
PictureState Check(const std::string& name)
{
    const qreal ratio = PictureRatio();
    if (ratio > 1.0) {
        std::optional<QByteArray> scaled
            = platform::Resources::Bitmap(ScaledPictureName(name, ratio));
        if (scaled && IsWholePicture({ *scaled, "PNG" }))
            return PictureState::Whole;
    }
    PictureState state = PictureState::Missing;
    (void)ReadPicture(name, &state);
    return state;
}

QImage LoadBitmap(std::string_view name, PictureState& state)
{
    QImage scaled = LoadScaledPicture(name, PictureRatio());
    if (!scaled.isNull()) {
        state = PictureState::Whole;
        return scaled;
    }
    std::optional<PictureFile> file = ReadPicture(name, &state);
    if (!file)
        return {};
    QImage image = DecodePicture(*file);
    if (image.isNull())
        state = PictureState::Damaged;
    return image;
}

} // namespace

BitmapPair::BitmapPair(std::string_view word)
    : m_word(word)
{
    m_normal.name = m_word + "U";
    m_normal.state = Check(m_normal.name);
    m_pressed.name = m_word + "D";
    m_pressed.state = Check(m_pressed.name);
}

const QImage& BitmapPair::Image(bool pressed) const
{
    const Side& side = Picture(pressed);
    if (!side.decoded && side.state == PictureState::Whole) {
        side.decoded = true;
        side.image = LoadBitmap(side.name, side.state);
    }
    return side.image;
}

void BitmapPair::Paint(QPainter& painter, bool pressed) const
{
    const QImage& image = Image(pressed);
    if (!image.isNull())
        painter.drawImage(0, 0, image);
}

} // namespace elements

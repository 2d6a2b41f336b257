#include "elements/BitmapPair.h"

#include "elements/PictureRatio.h"

#include <QPainter>

#include <string>

namespace elements {

namespace {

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
    , m_normal(LoadBitmap(std::string(word) + "U", m_normalState))
    , m_pressed(LoadBitmap(std::string(word) + "D", m_pressedState))
{
}

void BitmapPair::Paint(QPainter& painter, bool pressed) const
{
    const QImage& image = Image(pressed);
    if (!image.isNull())
        painter.drawImage(0, 0, image);
}

} // namespace elements

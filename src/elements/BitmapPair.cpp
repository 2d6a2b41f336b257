#include "elements/BitmapPair.h"

#include "elements/PictureRatio.h"
#include "platform/Resources.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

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

void BitmapPair::Paint(QPainter& painter, bool pressed, const QRect& area) const
{
    const QImage& image = Image(pressed);
    if (image.isNull())
        return;
    // At a fractional screen ratio a control's edges fall between device pixels, which Qt
    // clips to either way; the picture goes on the whole pixels inside, so none is cut.
    const QTransform device = painter.deviceTransform();
    const QRectF drawn = QRectF(area.topLeft(), image.deviceIndependentSize()) & QRectF(area);
    const QRectF mapped = device.mapRect(drawn);
    constexpr qreal kSlack = 1e-6;
    const int left = qCeil(mapped.left() - kSlack);
    const int top = qCeil(mapped.top() - kSlack);
    const QRect whole(
        left, top, qFloor(mapped.right() + kSlack) - left, qFloor(mapped.bottom() + kSlack) - top);
    if (whole.isEmpty() || device.isRotating())
        return;
    painter.save();
    const QTransform base = painter.worldTransform().inverted() * device;
    painter.setWorldTransform(base.inverted());
    // Given the target, the picture's own ratio no longer sizes it.
    if (whole.size() == image.size())
        painter.drawImage(whole, image);
    else
        painter.drawImage(
            whole, image.scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.restore();
}

} // namespace elements

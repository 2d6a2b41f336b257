#include "elements/BitmapPair.h"

#include "elements/PictureRatio.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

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

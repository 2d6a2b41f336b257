#include "elements/CDIB.h"

#include "elements/PictureRatio.h"
#include "platform/Resources.h"

#include <QByteArray>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

QImage Decode(const std::string& name, qreal ratio)
{
    if (ratio > 1.0)
        return elements::LoadScaledPicture(name, ratio);
    if (std::optional<elements::PictureFile> file = elements::ReadPicture(name))
        return elements::DecodePicture(*file);
    return QImage();
}

} // namespace

CDIB::CDIB() = default;

// A decode still running works on copies of the name and ratio; its future waits for it here.
CDIB::~CDIB() = default;

bool CDIB::LoadFromResource(std::string_view name)
{
    m_name = std::string(name);
    m_state = elements::PictureState::Missing;
    m_size = QSize();
    if (m_decoding.valid())
        m_decoding.wait();
    m_decoding = {};
    m_image = QImage();
    m_decoded = false;
    m_ratio = 1.0;
    // Only the variant the screen needs is sized now, and decoded when first drawn.
    const qreal ratio = elements::PictureRatio();
    if (ratio > 1.0) {
        if (std::optional<QByteArray> scaled
            = platform::Resources::Bitmap(elements::ScaledPictureName(m_name, ratio))) {
            const QSize size = elements::PictureSize({ *scaled, "PNG" });
            if (size.isValid() && !size.isEmpty() && elements::IsWholePicture({ *scaled, "PNG" })) {
                m_ratio = ratio;
                m_size = (QSizeF(size) / ratio).toSize();
                m_state = elements::PictureState::Whole;
                return true;
            }
        }
    }
    std::optional<elements::PictureFile> file = elements::ReadPicture(m_name, &m_state);
    if (!file)
        return false;
    const QSize size = elements::PictureSize(*file);
    if (!size.isValid() || size.isEmpty()) {
        m_state = elements::PictureState::Damaged;
        return false;
    }
    m_size = size;
    return true;
}

const QImage& CDIB::Image() const
{
    if (m_decoding.valid()) {
        m_image = m_decoding.get();
        m_decoded = true;
    } else if (!m_decoded && IsLoaded()) {
        m_decoded = true;
        m_image = Decode(m_name, m_ratio);
    }
    return m_image;
}

void CDIB::DecodeInBackground()
{
    if (m_decoded || m_decoding.valid() || !IsLoaded())
        return;
    m_decoding = std::async(
        std::launch::async, [name = m_name, ratio = m_ratio] { return Decode(name, ratio); });
}

bool CDIB::LoadFromResource(int identifier)
{
    return LoadFromResource(std::to_string(identifier));
}

void CDIB::PaintScaled(QPainter& painter, int width, int height) const
{
    const QImage& image = Image();
    if (image.isNull())
        return;
    const QSize size = GetSize();
    QRect area(0, 0, std::min(width, size.width()), std::min(height, size.height()));
    if (area.isEmpty())
        return;
    const qreal ratio = image.devicePixelRatio();
    painter.drawImage(
        QRectF(area), image, QRectF(0, 0, area.width() * ratio, area.height() * ratio));
}

QSize CDIB::GetSize() const
{
    // In page pixels, whatever the ratio the picture was drawn at.
    return IsLoaded() ? m_size : QSize(0, 0);
}

int CDIB::RealizePalette(QWidget*, bool)
{
    return 0;
}

void CDIB::SetBackgroundPalette(bool on)
{
    m_backgroundPalette = on;
}

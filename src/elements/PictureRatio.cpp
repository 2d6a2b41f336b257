/*
 * Maps the screen's ratio to one of three drawing ratios, builds the resource name from it and
 * loads that variant only if its PNG data is whole; otherwise the caller gets a null image.
 */
#include "elements/PictureRatio.h"

#include "elements/PictureData.h"
#include "platform/Resources.h"

#include <QGuiApplication>

#include <optional>
#include <string>

namespace elements {

qreal PictureRatio()
{
    const qreal screen = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // A screen at 1.25 takes the 1.5 pictures, one at 1.75 the double-size ones.
    if (screen < 1.25)
        return 1.0;
    return screen < 1.75 ? 1.5 : 2.0;
}

std::string ScaledPictureName(std::string_view name, qreal ratio)
{
    return std::string(name) + (ratio < 1.75 ? "@1.5x" : "@2x");
}

QImage LoadScaledPicture(std::string_view name, qreal ratio)
{
    if (ratio <= 1.0)
        return {};
    std::optional<QByteArray> bytes = platform::Resources::Bitmap(ScaledPictureName(name, ratio));
    if (!bytes)
        return {};
    if (!IsWholePicture({ *bytes, "PNG" }))
        return {};
    QImage image = DecodePicture({ *bytes, "PNG" });
    // With ratio 1.5 set, an image 150 pixels wide is laid out 100 wide.
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace elements

#pragma once

#include <QImage>

#include <string>
#include <string_view>

namespace elements {

/// The device pixel ratio the pictures are drawn at that suits the screens best: 1, 1.5 or 2.
qreal PictureRatio();

/// The resource name of the variant drawn for that ratio ("<name>@1.5x", "<name>@2x").
std::string ScaledPictureName(std::string_view name, qreal ratio);

/// The picture drawn for that ratio ("<name>@1.5x", "<name>@2x"), carrying the ratio, so it
/// is painted at its size in page pixels; null at ratio 1 or when the resources have none.
QImage LoadScaledPicture(std::string_view name, qreal ratio);

} // namespace elements

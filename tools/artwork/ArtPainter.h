#pragma once

#include <QImage>
#include <QStringList>

#include <vector>

namespace artwork {

class ArtDescription;
struct ButtonEntry;
struct PicturePlan;
struct ToggleEntry;

/// Draws the vendor's pictures in the description's palette and type.
class ArtPainter {
public:
    explicit ArtPainter(const ArtDescription& description);

    /// What the description lacks for drawing, or a font the system does not have (a
    /// substitute would change every picture from one machine to the next).
    QStringList Problems() const;

    /// Ratio: device pixels per pixel of the page; the image carries it as its own.
    QImage Page(const PicturePlan& plan, qreal ratio = 1) const;
    /// One text size for a set of buttons, so that they read alike side by side: the largest
    /// at which every text fits on one line, else on two; 0 when none will do.
    [[nodiscard]] int ButtonPixels(const std::vector<ButtonEntry>& buttons) const;
    /// The normal image, or the lit one shown while the pointer is over the button. Empty
    /// when the text does not fit at that size.
    QImage Button(const ButtonEntry& button, bool lit, int pixels, qreal ratio = 1) const;
    QImage Toggle(const ToggleEntry& toggle, bool on, qreal ratio = 1) const;

private:
    QRect ButtonTextRoom() const;
    [[nodiscard]] bool FitsButton(const QString& text, int pixels, bool twoLines) const;

    const ArtDescription& m_description;
};

} // namespace artwork

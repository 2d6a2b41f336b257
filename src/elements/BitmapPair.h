#pragma once

#include "elements/PictureData.h"

#include <QImage>

#include <string>
#include <string_view>

class QPainter;
class QRect;

namespace elements {

/// The two pictures of a bitmap button, the resources "<word>U" (normal) and "<word>D"
/// (pressed). A picture missing from the resources, or damaged, is simply not drawn. Both are
/// checked when the button is made and decoded when first drawn: the buttons of pages not yet
/// seen cost the start nothing but the check.
class BitmapPair {
public:
    BitmapPair() = default;
    explicit BitmapPair(std::string_view word);

    /// Draws the normal or the pressed picture at area's top-left corner, as it stands, inside
    /// area and on whole device pixels.
    void Paint(QPainter& painter, bool pressed, const QRect& area) const;
    const QImage& Image(bool pressed) const;
    [[nodiscard]] PictureState State(bool pressed) const { return Picture(pressed).state; }
    /// The word the two resource names are made from.
    const std::string& Word() const { return m_word; }

private:
    struct Side {
        std::string name;
        // Damaged, too, should the decoder refuse what the check let through.
        mutable PictureState state = PictureState::Missing;
        mutable QImage image;
        mutable bool decoded = false;
    };
    const Side& Picture(bool pressed) const { return pressed ? m_pressed : m_normal; }

    std::string m_word;
    Side m_normal;
    Side m_pressed;
};

} // namespace elements

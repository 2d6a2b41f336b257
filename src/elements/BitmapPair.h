#pragma once

#include "elements/PictureData.h"

#include <QImage>

#include <string>
#include <string_view>

class QPainter;
class QRect;

namespace elements {

/// The two pictures of a bitmap button, the resources "<word>U" (normal) and "<word>D"
/// (pressed). A picture missing from the resources, or damaged, is simply not drawn.
class BitmapPair {
public:
    BitmapPair() = default;
    explicit BitmapPair(std::string_view word);

    /// Draws the normal or the pressed picture at area's top-left corner, as it stands, inside
    /// area and on whole device pixels.
    void Paint(QPainter& painter, bool pressed, const QRect& area) const;
    const QImage& Image(bool pressed) const { return pressed ? m_pressed : m_normal; }
    [[nodiscard]] PictureState State(bool pressed) const
    {
        return pressed ? m_pressedState : m_normalState;
    }
    /// The word the two resource names are made from.
    const std::string& Word() const { return m_word; }

private:
    std::string m_word;
    // Before the pictures: they are loaded into these.
    PictureState m_normalState = PictureState::Missing;
    PictureState m_pressedState = PictureState::Missing;
    QImage m_normal;
    QImage m_pressed;
};

} // namespace elements

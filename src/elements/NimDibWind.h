#pragma once

#include "elements/CDibWnd.h"
#include "elements/NimWind.h"

#include <string>

struct ElementLine;

/// The GRAPHIC element: a page picture at a script position, sized to the picture. It is
/// disabled, so it takes no input and clicks pass through it to what lies beneath. Its
/// element window stays empty: showing, moving and renaming it through the element do
/// nothing, though it is still found by its tag.
class NimDibWind : public CDibWnd, public NimWind {
public:
    static constexpr int kControlId = 333;

    /// Takes tag, x, y, flags and the bitmap name, and joins parent. A missing picture leaves
    /// a 0 x 0 window at (x, y).
    NimDibWind(const ElementLine& line, NimWind* parent);
    ~NimDibWind() override;

    /// The bitmap name the script gave.
    const std::string& PictureName() const { return m_pictureName; }

private:
    std::string m_pictureName;
};

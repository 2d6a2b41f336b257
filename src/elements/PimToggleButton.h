#pragma once

#include "elements/BitmapPair.h"
#include "elements/NimControl.h"

#include <QAbstractButton>

#include <cstdint>

struct ElementLine;

/// A small bitmap on/off button over the page picture (TOGGLEBUTTON). It shows its pressed
/// picture while on; its caption is never drawn but is its value text while on. With
/// kFlagSwitchOnOnly a click can switch it on but not off, for radio-like toggles in a group.
class PimToggleButton : public QAbstractButton, public NimControl {
public:
    /// Widget property set on the first toggle button of the program's life: it starts the
    /// page's first group of controls.
    static constexpr const char* kGroupStartProperty = "groupStart";

    /// Takes tag, x, y, width, height (plain integers), control identifier, command, flags,
    /// bitmap word and caption, and joins parent.
    PimToggleButton(const ElementLine& line, NimWind* parent);
    ~PimToggleButton() override;

    /// Also shows the pressed picture while the value is not 0.
    std::int32_t SetValue(std::int32_t value) override;
    /// On for the text it records while on (its caption), or one beginning with '1' or 'T'.
    void SetValueText(std::string_view text) override;

    const elements::BitmapPair& Bitmaps() const { return m_bitmaps; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    /// A click's change of value: on or off, or only on with kFlagSwitchOnOnly.
    void Toggle();

    elements::BitmapPair m_bitmaps;
};

#pragma once

#include "elements/NimControl.h"

#include <QAbstractButton>

#include <cstdint>
#include <string>
#include <string_view>

struct ElementLine;

/// A standard check box or radio button (CHECKBOX, RADIOBUTTON). A caption of a label, '^'
/// and a value shows the label; the button records "1" while checked, or with kFlagBoolean
/// the value (else the caption), and an empty text while not. The caption is drawn straight
/// over the page picture.
///
/// One class serves both kinds, so it is drawn with the style's check box or radio button
/// parts rather than derived from QCheckBox or QRadioButton. Its value follows every change
/// of its check mark the user makes, by mouse or keyboard.
class NimStateButton : public QAbstractButton, public NimControl {
public:
    static constexpr int kCheckBox = 1;
    static constexpr int kRadioButton = 2;

    /// Takes tag, rectangle, control identifier, command, flags and caption, and joins parent.
    NimStateButton(const ElementLine& line, NimWind* parent, int kind);
    ~NimStateButton() override;

    /// Also sets the check mark; it never unchecks the other radio buttons.
    std::int32_t SetValue(std::int32_t value) override;
    /// On for a text whose first byte is not '0'; off for an empty text.
    void SetValueText(std::string_view text) override;
    std::string GetValueText(int capacity = kTextCapacity) const override;
    /// A second letter 'T' puts the caption at the top of the button.
    void SetStyleLetters(char first, char second) override;

    [[nodiscard]] int StateKind() const { return m_kind; }
    [[nodiscard]] bool CaptionAtTop() const { return m_captionAtTop; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetCheckMark(bool on);
    void CheckMarkToggled(bool on);

    std::int16_t m_kind = kCheckBox;
    bool m_captionAtTop = false;
};

/*
 * Keeps the label and the value apart, so that the window text can be rebuilt from both, the value
 * read back alone, and the caption hidden while the value is empty.
 */
#include "elements/NimValueCaption.h"

#include "script/ElementLine.h"

NimValueCaption::NimValueCaption(const ElementLine& line, NimWind* parent)
    : NimCaption(line, parent)
    , m_label(line.text)
{
    hide();
}

NimValueCaption::~NimValueCaption() = default;

void NimValueCaption::SetValueText(std::string_view text)
{
    // The record's values are at most 255 characters.
    m_value = text.substr(0, kTextCapacity - 1);
    // Label "No." and value "17" give "No. 17".
    SetText(m_label.empty() ? m_value : m_label + ' ' + m_value);
    setVisible(!m_value.empty());
}

std::string NimValueCaption::GetValueText(int capacity) const
{
    const std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    return m_value.substr(0, room);
}

bool NimValueCaption::Show(bool on)
{
    setVisible(on && !m_value.empty());
    return IsShowable();
}

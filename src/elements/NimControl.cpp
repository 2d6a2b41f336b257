/*
 * Gives an element an integer value and a command. The virtual SetValue is the one place that
 * stores the value: boolean and number texts are turned into numbers and sent through it, so an
 * override sees them too, while other texts go to SetText and leave the number alone.
 */
#include "elements/NimControl.h"

NimControl::NimControl() = default;

NimControl::NimControl(NimWind* parent)
    : NimWind(parent)
{
}

void NimControl::SetValueText(std::string_view text)
{
    if (!(GetFlags() & kFlagBoolean)) {
        SetText(text);
        return;
    }
    bool on = !text.empty() && (text.front() == '1' || text.front() == 'T');
    SetValue(on ? 1 : 0);
}

std::string NimControl::GetValueText(int capacity) const
{
    if ((GetFlags() & kFlagBoolean) && m_value == 0)
        return {};
    return NimWind::GetValueText(capacity);
}

std::int32_t NimControl::SetValueFromNumberText(std::string_view text)
{
    return SetValue(ReadDecimal(text));
}

std::int32_t NimControl::SetValue(std::int32_t value)
{
    std::int32_t old = m_value;
    // Broadcast even when the value is unchanged. A value that a handler sets here meanwhile is
    // overwritten by the store below.
    BroadcastEvent(evValueChanged, value);
    m_value = value;
    return old;
}

std::int32_t NimControl::GetValue(std::string* text) const
{
    if (text)
        *text = std::to_string(m_value);
    return m_value;
}

void NimControl::SetAssociate(NimWind* element)
{
    m_associate = element;
}

std::int32_t NimControl::SetCommand(std::int32_t command)
{
    std::int32_t old = m_command;
    m_command = command;
    return old;
}

std::int32_t NimControl::GetCommand() const
{
    return m_command;
}

std::int32_t NimControl::ValueOf(const NimWind& element)
{
    if (auto* control = dynamic_cast<const NimControl*>(&element))
        return control->GetValue();
    return element.GetValueNumber();
}

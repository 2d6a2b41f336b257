#pragma once

#include "elements/NimWind.h"

#include <cstdint>
#include <string>
#include <string_view>

/// An element with an integer value and the command it sends when activated.
class NimControl : public NimWind {
public:
    /// With kFlagBoolean: on for a text beginning with '1' or 'T', off for anything else.
    void SetValueText(std::string_view text) override;
    /// With kFlagBoolean: empty while the value is 0.
    std::string GetValueText(int capacity = kTextCapacity) const override;

    /// Gives the old value.
    virtual std::int32_t SetValueFromNumberText(std::string_view text);
    /// Announces evValueChanged with the new value before storing it, so a handler still
    /// finds the old one in the element. Gives the old value.
    virtual std::int32_t SetValue(std::int32_t value);
    /// Also writes the value in decimal to text when given.
    [[nodiscard]] virtual std::int32_t GetValue(std::string* text = nullptr) const;
    virtual void SetAssociate(NimWind* element);
    /// Gives the old command.
    virtual std::int32_t SetCommand(std::int32_t command);
    [[nodiscard]] virtual std::int32_t GetCommand() const;

    NimWind* GetAssociate() const { return m_associate; }

    /// The value the pages read from an element: a control's own, otherwise its value text
    /// as a number.
    [[nodiscard]] static std::int32_t ValueOf(const NimWind& element);

protected:
    NimControl();
    explicit NimControl(NimWind* parent);

private:
    NimWind* m_associate = nullptr;
    std::int32_t m_command = 0;
    std::int32_t m_value = 0;
};

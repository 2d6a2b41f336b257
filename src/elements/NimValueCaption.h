#pragma once

#include "elements/NimCaption.h"

#include <string>
#include <string_view>

struct ElementLine;

/// A caption that shows its text followed by the value of the field of its tag, and is seen
/// only while that field has a value: the registration number the server sends, for one.
class NimValueCaption : public NimCaption {
public:
    /// Takes tag, rectangle and the text shown before the value; hidden until a value comes.
    NimValueCaption(const ElementLine& line, NimWind* parent);
    ~NimValueCaption() override;

    void SetValueText(std::string_view text) override;
    /// The field's value alone, as the record keeps it.
    std::string GetValueText(int capacity = kTextCapacity) const override;
    /// Shown on request only while there is a value to show.
    bool Show(bool on) override;

private:
    std::string m_label;
    std::string m_value;
};

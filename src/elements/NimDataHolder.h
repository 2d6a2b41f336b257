#pragma once

#include "elements/NimWind.h"

#include <string>
#include <string_view>

struct ElementLine;

/// A fixed value recorded under its tag on every collection of its page. It has no window,
/// no position and no font, and refills from the record leave it as it is.
class NimDataHolder : public NimWind {
public:
    /// Takes the tag and the value (the rest of the line; "_" alone is empty), and joins
    /// parent.
    NimDataHolder(const ElementLine& line, NimWind* parent);
    ~NimDataHolder() override;

    std::string GetValueText(int capacity = kTextCapacity) const override;
    void SetValueText(std::string_view text) override;
    [[nodiscard]] bool Validate() const override;

private:
    std::string m_text;
};

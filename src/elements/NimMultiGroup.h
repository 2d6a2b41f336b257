#pragma once

#include "elements/NimBasicGroup.h"

struct ElementLine;

/// A group that records the values of all its members that are on, joined in member order
/// (MULTIGROUP), and switches members on again from such a text. It has a thin border unless
/// its flags hold kFlagNoBorder.
class NimMultiGroup : public NimBasicGroup {
public:
    NimMultiGroup(const ElementLine& line, NimWind* parent);
    ~NimMultiGroup() override;

    /// The members' value texts joined, cut to capacity - 1 bytes.
    std::string GetValueText(int capacity = kTextCapacity) const override;
    /// Switches on, one after another, the members whose value texts the text is made of;
    /// members not named keep their values.
    void SetValueText(std::string_view text) override;
};

#pragma once

#include "elements/NimBasicWindow.h"

struct ElementLine;

/// A borderless container on a page (BASICGROUP) whose members are positioned relative to
/// it; the base of the choice groups. It records an empty text and takes no value back.
class NimBasicGroup : public NimBasicWindow {
public:
    /// Takes tag, rectangle, control identifier and flags, drops the rest of the line, and
    /// joins parent.
    NimBasicGroup(const ElementLine& line, NimWind* parent);
    ~NimBasicGroup() override;

    void SetValueText(std::string_view text) override;
    std::string GetValueText(int capacity = kTextCapacity) const override;

    /// Called once by ENDGROUP, after every member exists.
    virtual void EndGroup();
};

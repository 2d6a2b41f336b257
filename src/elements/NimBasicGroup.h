#pragma once

#include "elements/NimBasicWindow.h"

class NimStrStream;

/// A borderless container on a page (BASICGROUP) whose members are positioned relative to
/// it; the base of the choice groups. It records an empty text and takes no value back.
class NimBasicGroup : public NimBasicWindow {
public:
    /// Reads tag, rectangle, control identifier and flags, drops the rest of the line, and
    /// joins parent.
    NimBasicGroup(NimStrStream& in, NimWind* parent);
    ~NimBasicGroup() override;

    void SetValueText(std::string_view text) override;
    std::string GetValueText(int capacity = kTextCapacity) const override;

    /// Called once by ENDGROUP, after every member exists.
    virtual void EndGroup();
};

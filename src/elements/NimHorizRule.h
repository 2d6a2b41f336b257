#pragma once

#include "elements/NimBasicWindow.h"

#include <string>

struct ElementLine;

/// A two-pixel etched line, dark above light, across the width of its window.
class NimHorizRule : public NimBasicWindow {
public:
    /// Takes tag, rectangle and control identifier, and joins parent.
    NimHorizRule(const ElementLine& line, NimWind* parent);
    ~NimHorizRule() override;

    /// A rule holds no value.
    std::string GetValueText(int capacity = kTextCapacity) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

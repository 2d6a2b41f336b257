#pragma once

#include "elements/NimWind.h"

#include <QGroupBox>

#include <string>
#include <string_view>

struct ElementLine;

/// A captioned frame; its caption is its value text.
class NimBox : public QGroupBox, public NimWind {
public:
    static constexpr int kControlId = 9876;

    /// Takes tag, rectangle, flags and the caption (the rest of the line; one beginning with
    /// '_' is empty), and joins parent.
    NimBox(const ElementLine& line, NimWind* parent);
    ~NimBox() override;

    void SetText(std::string_view text) override;
    std::string GetText(int capacity = kTextCapacity) const override;
};

#pragma once

#include "elements/NimWind.h"

#include <QLabel>

struct ElementLine;

/// Static text drawn over the page picture in the colour of its font, left-aligned unless
/// the font's first style letter asks for centred ('C') or right ('R') alignment.
class NimCaption : public QLabel, public NimWind {
public:
    static constexpr int kControlId = 1;

    /// Takes tag, rectangle and the text (the rest of the line), and joins parent.
    NimCaption(const ElementLine& line, NimWind* parent);
    ~NimCaption() override;

    void SetFont(const NimFont& font) override;
    void SetStyleLetters(char first, char second) override;

private:
    void ApplyTextColor();
};

#pragma once

#include "elements/NimWind.h"

#include <QLabel>

class NimStrStream;

/// Static text drawn over the page picture in the colour of its font, left-aligned unless
/// the font's first style letter asks for centred ('C') or right ('R') alignment.
class NimCaption : public QLabel, public NimWind {
public:
    static constexpr int kControlId = 1;

    /// Reads tag, rectangle and the text (the rest of the line), and joins parent.
    NimCaption(NimStrStream& in, NimWind* parent);
    ~NimCaption() override;

    void SetFont(const NimFont& font) override;
    void SetStyleLetters(char first, char second) override;

private:
    void ApplyTextColor();
};

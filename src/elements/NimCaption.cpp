#include "elements/NimCaption.h"

#include "script/ElementLine.h"
#include "script/NimFont.h"
#include "script/NimStrStream.h"

#include <QColor>
#include <QPalette>

#include <string>

namespace {

// Captions are at most 1023 characters.

} // namespace

NimCaption::NimCaption(const ElementLine& line, NimWind* parent)
    : QLabel(ParentWindow(parent))
    , NimWind(parent)
{
    SetTag(line.tag);
    // Static text shows its characters as they are, markup included, and wraps at words.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The page picture shows through around the letters.
    setAutoFillBackground(false);
    SetWindow(this);
    SetControlID(kControlId);
    SetBounds(line.rect);
    SetText(line.text);
    ApplyTextColor();
    if (parentWidget())
        show();
}

NimCaption::~NimCaption() = default;

void NimCaption::SetFont(const NimFont& font)
{
    NimWind::SetFont(font);
    ApplyTextColor();
}

void NimCaption::SetStyleLetters(char first, char)
{
    if (first == 'C')
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    else if (first == 'R')
        setAlignment(Qt::AlignRight | Qt::AlignTop);
}

void NimCaption::ApplyTextColor()
{
    // Fonts carry 16-bit components; the screen colour takes the low byte of each.
    const FontColor& color = TextColor();
    QPalette colors = palette();
    colors.setColor(
        QPalette::WindowText, QColor(color.red & 0xFF, color.green & 0xFF, color.blue & 0xFF));
    setPalette(colors);
}

/*
 * Builds a captioned frame from a script line; the caption is held only in the widget's title and
 * converted between ANSI bytes and Qt text on each access.
 */
#include "elements/NimBox.h"

#include "platform/Ansi.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <cstdint>

NimBox::NimBox(const ElementLine& line, NimWind* parent)
    : QGroupBox(ParentWindow(parent))
    , NimWind(parent)
{
    SetTag(line.tag);
    SetFlags(static_cast<std::uint32_t>(line.flags));
    SetWindow(this);
    SetControlID(kControlId);
    SetBounds(line.rect);
    SetText(line.text);
    if (parentWidget())
        show();
}

NimBox::~NimBox() = default;

void NimBox::SetText(std::string_view text)
{
    setTitle(platform::FromAnsi(text));
}

std::string NimBox::GetText(int capacity) const
{
    std::string text = platform::ToAnsi(title());
    // The result is at most one byte shorter than the capacity: 256 allows 255 bytes, and 1, 0 or
    // a negative number gives an empty text.
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

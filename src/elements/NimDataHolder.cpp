/*
 * Keeps the text of its script line for the element's whole life: writes are dropped, validation
 * passes, and reads return a copy cut to the capacity.
 */
#include "elements/NimDataHolder.h"

#include "script/ElementLine.h"
#include "script/NimStrStream.h"

namespace {
// A value is at most 255 characters.
} // namespace

NimDataHolder::NimDataHolder(const ElementLine& line, NimWind* parent)
    : NimWind(parent)
    , m_text(line.text)
{
    SetTag(line.tag);
}

NimDataHolder::~NimDataHolder() = default;

std::string NimDataHolder::GetValueText(int capacity) const
{
    // A capacity of 256 gives at most 255 bytes; 1 or less gives none.
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    return m_text.substr(0, room);
}

void NimDataHolder::SetValueText(std::string_view) { }

bool NimDataHolder::Validate() const
{
    return true;
}

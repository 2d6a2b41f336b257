/*
 * Adds the line's flags and a focus policy to a placed window, and gives derived groups empty
 * value and end-of-group hooks to override.
 */
#include "elements/NimBasicGroup.h"

#include "script/ElementLine.h"
#include "script/NimStrStream.h"

namespace {

} // namespace

NimBasicGroup::NimBasicGroup(const ElementLine& line, NimWind* parent)
    : NimBasicWindow(line, parent)
{
    AddFlags(static_cast<std::uint32_t>(line.flags));
    // Tab can reach the group, but a mouse click does not focus it.
    setFocusPolicy(Qt::TabFocus);
}

NimBasicGroup::~NimBasicGroup() = default;

void NimBasicGroup::SetValueText(std::string_view) { }

std::string NimBasicGroup::GetValueText(int) const
{
    return {};
}

void NimBasicGroup::EndGroup() { }

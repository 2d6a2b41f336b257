/*
 * Adds flags to what the base window reads and lets the group take the focus by Tab, with no value
 * of its own.
 */
#include "elements/NimBasicGroup.h"

#include "script/NimStrStream.h"

namespace {

constexpr int kRestLimit = 512;

} // namespace

NimBasicGroup::NimBasicGroup(NimStrStream& in, NimWind* parent)
    : NimBasicWindow(in, parent)
{
    std::int32_t flags = 0;
    ReadInt(in, flags);
    AddFlags(static_cast<std::uint32_t>(flags));
    // At the end of the stream there is no rest to drop.
    if (in.Peek() != NimStrStream::kEnd) {
        std::string rest;
        ReadLine(in, rest, kRestLimit);
    }
    setFocusPolicy(Qt::TabFocus);
}

NimBasicGroup::~NimBasicGroup() = default;

void NimBasicGroup::SetValueText(std::string_view) { }

std::string NimBasicGroup::GetValueText(int) const
{
    return {};
}

void NimBasicGroup::EndGroup() { }

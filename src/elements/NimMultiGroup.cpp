#include "elements/NimMultiGroup.h"

#include "elements/NimControl.h"
#include "script/NimStrStream.h"

NimMultiGroup::NimMultiGroup(const ElementLine& line, NimWind* parent)
    : NimBasicGroup(line, parent)
{
    if (!(GetFlags() & kFlagNoBorder))
        AddBorder();
}

NimMultiGroup::~NimMultiGroup() = default;

std::string NimMultiGroup::GetValueText(int capacity) const
{
    std::string joined;
    for (NimWind* member : GetChildren()) {
        if (member)
            joined += member->GetValueText(kTextCapacity);
    }
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (joined.size() > room)
        joined.resize(room);
    return joined;
}

void NimMultiGroup::SetValueText(std::string_view text)
{
    if (CountChildren() == 0)
        return;
    std::string_view remaining = text;
    // Each pass takes one member off the front of the text; a member's text is never empty,
    // so the text shrinks every time.
    while (!remaining.empty()) {
        bool matched = false;
        for (NimWind* member : GetChildren()) {
            // The text it records when on, whatever its value now.
            std::string own = member ? member->NimWind::GetValueText(kTextCapacity) : "";
            if (own.empty() || !remaining.starts_with(own))
                continue;
            if (auto* control = dynamic_cast<NimControl*>(member))
                control->SetValue(1);
            remaining.remove_prefix(own.size());
            matched = true;
            break;
        }
        if (!matched)
            break;
    }
}

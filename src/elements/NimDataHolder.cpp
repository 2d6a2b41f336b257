#include "elements/NimDataHolder.h"

#include "script/NimStrStream.h"

namespace {
// A value is at most 255 characters.
constexpr int kValueLimit = 256;
} // namespace

NimDataHolder::NimDataHolder(NimStrStream& in, NimWind* parent)
    : NimWind(parent)
{
    SkipWhite(in);
    std::string tagText;
    // Reading the tag also skips the white space before the value.
    if (ReadTagText(in, tagText))
        SetTag(FieldTag(tagText));
    ReadLine(in, m_text, kValueLimit);
    if (IsEmptyMark(m_text))
        m_text.clear();
}

NimDataHolder::~NimDataHolder() = default;

std::string NimDataHolder::GetValueText(int capacity) const
{
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    return m_text.substr(0, room);
}

void NimDataHolder::SetValueText(std::string_view) { }

bool NimDataHolder::Validate() const
{
    return true;
}

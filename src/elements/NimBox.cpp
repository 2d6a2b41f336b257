#include "elements/NimBox.h"

#include "platform/Ansi.h"
#include "script/NimStrStream.h"

#include <cstdint>

namespace {

// Captions are at most 98 characters.
constexpr int kCaptionLimit = 99;

QWidget* ParentWindow(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}

// The caption starts at its first visible character on the same line; skipping line ends
// too would take the next keyword line for an empty caption.
void SkipBlanks(NimStrStream& in)
{
    while (in.Peek() == ' ' || in.Peek() == '\t')
        in.Get();
}

} // namespace

NimBox::NimBox(NimStrStream& in, NimWind* parent)
    : QGroupBox(ParentWindow(parent))
    , NimWind(parent)
{
    SkipWhite(in);
    std::string tagText;
    if (ReadTagText(in, tagText))
        SetTag(FieldTag(tagText));
    NimRect rect = ReadRect(in);
    std::int32_t flags = 0;
    ReadInt(in, flags);
    SkipBlanks(in);
    std::string caption;
    ReadLine(in, caption, kCaptionLimit);
    TrimTrailing(caption);
    UnescapeHex(caption);
    if (!caption.empty() && caption.front() == '_')
        caption.clear();

    SetFlags(static_cast<std::uint32_t>(flags));
    SetWindow(this);
    SetControlID(kControlId);
    SetBounds(rect);
    SetText(caption);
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
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

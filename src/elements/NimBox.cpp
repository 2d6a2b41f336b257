/*
 * Builds a group box from a script line and uses the box's title as the element's text. The
 * constructor reads the arguments in script order, then ties widget and element together before it
 * places and captions the box. SetText and GetText work on the Qt title itself and keep no second
 * copy.
 */
#include "elements/NimBox.h"

#include "elements/ButtonArguments.h"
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

} // namespace

NimBox::NimBox(NimStrStream& in, NimWind* parent)
    : QGroupBox(ParentWindow(parent))
    , NimWind(parent)
{
    SetTag(elements::ReadElementTag(in));
    NimRect rect = ReadRect(in);
    std::int32_t flags = 0;
    ReadInt(in, flags);
    // Only blanks are skipped: an empty text must not take the next script line.
    std::string caption = elements::ReadButtonCaption(in, kCaptionLimit);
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
    // One byte of the capacity is held back, so 10 gives at most 9 bytes, and 1 or less gives an
    // empty string.
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

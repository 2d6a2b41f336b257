/*
 * Builds the message asking for a choice from a named list and shows it in a box with an OK
 * button. Both texts are looked up in the string table, with a fallback passed along.
 */
#include "elements/SelectionMessage.h"

#include "elements/ExpandPercent.h"
#include "platform/MessageBox.h"
#include "script/NimStringTable.h"

namespace elements {

namespace {
constexpr std::string_view kTable = "CNST";
constexpr int kSelectionText = 7;
constexpr int kRequiredCaption = 2;
} // namespace

std::string FormatListMessage(std::string_view text, std::string_view listName)
{
    // The message has one argument; a second "%s" names nothing.
    bool named = false;
    return ExpandPercent(text, [&](std::string_view rest) {
        using Replaced = std::optional<std::pair<std::string, std::size_t>>;
        // An empty result declines the sequence; only the first 's' is replaced by the list name,
        // paired with 1 for that one letter.
        if (rest[0] != 's' || named)
            return Replaced();
        named = true;
        return Replaced({ std::string(listName), 1 });
    });
}

void ShowSelectionRequired(std::string_view fallback, std::string_view listName)
{
    platform::MessageBox::Show(
        FormatListMessage(LookupString(fallback, kSelectionText, kTable), listName),
        LookupString("Required", kRequiredCaption, kTable), platform::MessageBox::Buttons::Ok,
        platform::MessageBox::Icon::None);
}

} // namespace elements

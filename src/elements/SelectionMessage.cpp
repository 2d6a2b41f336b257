#include "elements/SelectionMessage.h"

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
    std::string out;
    bool named = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        if (text[i + 1] == '%') {
            out.push_back('%');
            ++i;
        } else if (text[i + 1] == 's' && !named) {
            // The message has one argument; a second "%s" names nothing.
            out += listName;
            named = true;
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void ShowSelectionRequired(std::string_view fallback, std::string_view listName)
{
    platform::MessageBox::Show(
        FormatListMessage(LookupString(fallback, kSelectionText, kTable), listName),
        LookupString("Required", kRequiredCaption, kTable), platform::MessageBox::Buttons::Ok,
        platform::MessageBox::Icon::None);
}

} // namespace elements

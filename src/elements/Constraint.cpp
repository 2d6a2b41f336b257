/*
 * Keeps the program-wide list of field rules and checks a text against them, telling the user
 * about the first one broken. DefineConstraint fills the list, and AttachConstraint finds a rule
 * by name and hands elements a plain pointer to it. Check then tests the text and, on a failure,
 * shows a message through Refuse. Message texts are looked up by number, with a built-in English
 * fallback, and FormatNumber puts lengths into them. ClearConstraints ends the life of every
 * listed rule, so it must come after the last use of those pointers.
 */
#include "elements/Constraint.h"

#include "elements/ExpandPercent.h"
#include "elements/NimWind.h"
#include "platform/MessageBox.h"
#include "record/FieldTag.h"
#include "script/ElementLine.h"
#include "script/NimStringTable.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kTable = "CNST";

struct Message {
    int number;
    std::string_view fallback;
};

constexpr Message kRequiredText { 1, "The selected field must be filled in" };
constexpr Message kRequiredCaption { 2, "Required" };
constexpr Message kMinimumCaption { 3, "Minimum Length" };
// The %ld is filled in by FormatNumber; shown without it, the conversion would appear as it
// stands.
constexpr Message kMinimumText { 4, "The selected field must have a length of at least %ld" };
constexpr Message kMaximumCaption { 5, "Maximum Length" };
constexpr Message kMaximumText { 6, "The selected field can only hold %ld characters" };
constexpr Message kEmailText { 8, "A valid E-Mail address is required" };
constexpr Message kDigitsText { 9, "The selected field must contain a number" };

std::string Lookup(const Message& message)
{
    return LookupString(message.fallback, message.number, kTable);
}

// Holding each constraint by unique_ptr keeps its address fixed while the vector grows, which the
// pointers kept by elements depend on.
std::vector<std::unique_ptr<Constraint>>& Constraints()
{
    static std::vector<std::unique_ptr<Constraint>> constraints;
    return constraints;
}

// Integer conversions take the number.
std::string FormatNumber(std::string_view text, std::int32_t number)
{
    return elements::ExpandPercent(text, [number](std::string_view rest) {
        std::size_t length = 0;
        // Steps over an 'l' only if something follows it, so the next index stays within the text.
        // For "ld" the conversion is at index 1 and 2 characters are replaced.
        if (rest[0] == 'l' && rest.size() > 1)
            ++length;
        const char c = rest[length];
        using Replaced = std::optional<std::pair<std::string, std::size_t>>;
        if (c == 'd' || c == 'i' || c == 'u')
            return Replaced({ std::to_string(number), length + 1 });
        return Replaced();
    });
}

// The result is always false, so Check can show the message and fail in one statement.
bool Refuse(const std::string& text, const Message& caption)
{
    platform::MessageBox::Show(
        text, Lookup(caption), platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::None);
    return false;
}

// A fixed set of characters does not vary with the locale, and comparing them directly is valid
// for negative char values too.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

Constraint::Constraint() = default;

Constraint::Constraint(
    std::string name, std::uint32_t flags, std::int32_t minimum, std::int32_t maximum)
    : m_name(std::move(name))
    , m_flags(flags)
    , m_maximum(maximum > 0 ? maximum : kDefaultMaximum)
    , m_minimum(minimum)
{
}

Constraint::~Constraint() = default;

// The order of the tests decides which message is shown, as the first failure returns. With a
// minimum of 5, an empty required text gets the required message and "abc" the one about length.
bool Constraint::Check(std::string_view text) const
{
    const auto length = static_cast<std::int64_t>(text.size());
    // True if there is white space anywhere in the text, not just when it is all white space.
    const bool blank = std::any_of(text.begin(), text.end(), IsBlank);
    const bool digitsOnly
        = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });

    if ((m_flags & kFlagRequired) && text.empty())
        return Refuse(Lookup(kRequiredText), kRequiredCaption);
    // An empty text is not exempt, even where the field is not required.
    if (m_minimum != 0 && length < m_minimum)
        return Refuse(FormatNumber(Lookup(kMinimumText), m_minimum), kMinimumCaption);
    if (length > m_maximum)
        return Refuse(FormatNumber(Lookup(kMaximumText), m_maximum), kMaximumCaption);
    // An empty text passes here; whether it may be empty is for the required flag to say.
    if (length > 0 && (m_flags & kFlagEmailAddress)) {
        bool address = text.find('@') != std::string_view::npos
            && text.find('.') != std::string_view::npos && !blank;
        // The greatest length goes with the message, for a script text that shows it.
        if (!address)
            return Refuse(FormatNumber(Lookup(kEmailText), m_maximum), kRequiredCaption);
    }
    // all_of is true for an empty range, so an empty text passes this test too.
    if ((m_flags & kFlagDigitsOnly) && !digitsOnly)
        return Refuse(Lookup(kDigitsText), kRequiredCaption);
    return true;
}

std::uint32_t Constraint::GetFlags() const
{
    return m_flags;
}

Constraint* DefineConstraint(const ConstraintLine& line)
{
    // Names are not checked for repeats: a second constraint with the same name is stored, but
    // FindConstraint goes on giving the first.
    Constraints().push_back(std::make_unique<Constraint>(
        line.name, static_cast<std::uint32_t>(line.flags), line.minimum, line.maximum));
    return Constraints().back().get();
}

Constraint* FindConstraint(std::string_view name)
{
    for (const auto& constraint : Constraints()) {
        if (constraint->GetName() == name)
            return constraint.get();
    }
    return nullptr;
}

bool AttachConstraint(NimWind* window, NimWind* page, const FieldTag& tag, std::string_view name)
{
    // Looked up before any element is touched, so an unknown name changes nothing. True means that
    // the name was found, even if no element has the tag.
    const Constraint* constraint = FindConstraint(name);
    if (!constraint)
        return false;
    // The window-wide search reaches the first element with the tag on any page, an earlier
    // page's included; the current page's own element gets it as well.
    if (NimWind* element = window ? window->FindByTag(tag) : nullptr)
        element->SetConstraint(constraint);
    if (NimWind* element = page ? page->FindByTag(tag) : nullptr)
        element->SetConstraint(constraint);
    return true;
}

void ClearConstraints()
{
    Constraints().clear();
}

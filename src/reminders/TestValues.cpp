/*
 * Parses up to three whole numbers from the front of a settings text once, in the constructor, and
 * afterwards answers from the stored array and count. Number gives nothing for a value that was
 * not read, so callers can tell a missing number from a zero.
 */
#include "reminders/TestValues.h"

#include "platform/Profile.h"

#include <cctype>
#include <charconv>

TestValues::TestValues(std::string_view text)
    : m_text(text)
{
    // Read as a scanner of blank-separated numbers would: stop at the first thing that is not
    // one, keeping those before it.
    std::size_t pos = 0;
    while (m_count < static_cast<int>(m_numbers.size())) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        std::size_t start = pos;
        if (pos < text.size() && text[pos] == '+')
            ++start;
        std::int64_t value = 0;
        // from_chars takes no leading '+', hence the skip above. "5 3 x 7" yields 5 and 3, then
        // stops at the x; a number too large for 64 bits stops the scan too.
        auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
        // Having skipped a '+', from_chars would accept the rest of "+-5", so that case is refused
        // here.
        if (error != std::errc() || (start > pos && text[start] == '-'))
            break;
        m_numbers[m_count++] = value;
        pos = static_cast<std::size_t>(end - text.data());
    }
}

TestValues TestValues::FromProfile()
{
    return TestValues(platform::Profile::ReadString(kKey));
}

std::optional<std::int64_t> TestValues::Number(int index) const
{
    if (index < 0 || index >= m_count)
        return std::nullopt;
    return m_numbers[index];
}

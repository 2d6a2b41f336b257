/*
 * Looks for faults in a script's raw text that show in its bytes and lines alone. CheckBytes goes
 * over a whole file and hands what it finds to a reporter, while FindStrayLine searches the
 * stretch after one keyword and returns the first suspicious line to its caller. Both turn byte
 * offsets into line numbers through LineAt. Nothing is kept between calls, so they can come in any
 * order.
 */
#include "ScriptText.h"

#include "script/ElementLine.h"

#include <algorithm>

namespace check {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The length of a well-formed UTF-8 sequence of two to four bytes at the position, or 0.
std::size_t Utf8Sequence(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone gives the length: 0xC3 asks for two bytes, 0xE2 for three. ASCII and
    // continuation bytes give 0.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                      ? 3
        : lead >= 0xF0 && lead <= 0xF4                      ? 4
                                                            : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

std::string LineText(std::string_view text, std::size_t start)
{
    std::size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? end : end - start));
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back())))
        line.pop_back();
    return line;
}

std::optional<StrayLine> StrayAt(std::string_view text, std::size_t start, std::size_t end)
{
    std::size_t at = start;
    while (at < end && IsBlank(text[at]))
        ++at;
    if (at >= end)
        return std::nullopt;
    StrayLine stray;
    stray.swallowed = text[at] == '>';
    const std::size_t word = stray.swallowed ? at + 1 : at;
    std::size_t wordEnd = word;
    while (wordEnd < text.size() && text[wordEnd] > ' ')
        ++wordEnd;
    stray.keyword = std::string(text.substr(word, wordEnd - word));
    // A line led by '>' is stray whatever word follows it; without the '>' its first word must be
    // a known keyword, so ordinary text passes.
    if (!stray.swallowed && !FindKeyword(stray.keyword))
        return std::nullopt;
    stray.line = LineAt(text, start);
    stray.text = LineText(text, at);
    return stray;
}

} // namespace

std::size_t LineAt(std::string_view text, std::size_t position)
{
    position = std::min(position, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + position, '\n'));
}

void CheckBytes(std::string_view text, const Reporter& report)
{
    if (!text.empty() && text.find('>') == std::string_view::npos)
        report(1, Severity::Error,
            "no keyword: the file holds no '>', so the wizard reads nothing from it");
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        report(LineAt(text, nul), Severity::Error,
            "a NUL byte: the line is not text there, and the wizard reads the byte as part of a "
            "word");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80)
            continue;
        // A lone high byte is ordinary code page 1252 text: 0xE9 before 't' passes, while 0xC3
        // 0xA9 is reported. The search stops at the first sequence, so a file in UTF-8 gives one
        // such finding, not one per letter.
        if (std::size_t length = Utf8Sequence(text, i)) {
            report(LineAt(text, i), Severity::Error,
                "UTF-8 text (\"" + std::string(text.substr(i, length))
                    + "\"): scripts are read in code page 1252, so each of its bytes shows as a "
                      "character of its own; save the file in code page 1252");
            return;
        }
    }
}

std::optional<StrayLine> FindStrayLine(
    std::string_view text, std::size_t from, std::size_t end, std::size_t keywordLine)
{
    end = std::min(end, text.size());
    if (from >= end)
        return std::nullopt;
    // The arguments may begin on a later line when the keyword's own line has none.
    if (LineAt(text, from) > keywordLine) {
        std::size_t start = text.rfind('\n', from);
        start = start == std::string_view::npos ? 0 : start + 1;
        if (auto stray = StrayAt(text, std::max(start, from), end))
            return stray;
    }
    // From here on only text after a newline is tried, so the rest of the keyword's own line is
    // never taken for a stray one.
    for (std::size_t nl = text.find('\n', from); nl != std::string_view::npos && nl + 1 < end;
         nl = text.find('\n', nl + 1)) {
        if (auto stray = StrayAt(text, nl + 1, end))
            return stray;
    }
    return std::nullopt;
}

} // namespace check

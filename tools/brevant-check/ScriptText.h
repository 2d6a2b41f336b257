#pragma once

#include "ScriptChecker.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace check {

using Reporter = std::function<void(std::size_t line, Severity severity, std::string message)>;

/// The 1-based line of a byte of the text.
std::size_t LineAt(std::string_view text, std::size_t position);

/// Faults in the bytes themselves, which the reader takes without a word: no keyword marker
/// at all, a NUL byte, UTF-8 where the script's code page is 1252.
void CheckBytes(std::string_view text, const Reporter& report);

/// A line after a keyword's own line and before the next keyword that the script did not
/// mean to be text: one beginning with '>' that the keyword's reading took as an argument, or
/// one beginning with a keyword that lost its '>'.
struct StrayLine {
    std::size_t line = 0;
    /// True when the reading took the line; false when it lacks its '>'.
    bool swallowed = false;
    /// The line as it stands, without its line end.
    std::string text;
    /// The keyword it begins with.
    std::string keyword;
};

/// The first stray line in text[from, end); keywordLine is the line of the keyword whose
/// arguments start at from.
[[nodiscard]] std::optional<StrayLine> FindStrayLine(
    std::string_view text, std::size_t from, std::size_t end, std::size_t keywordLine);

} // namespace check

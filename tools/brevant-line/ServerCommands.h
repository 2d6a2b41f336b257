#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peers {

/// Reads the server's reply from a text file, one command a line:
///   SETF TAG value    set the element TAG on the current page to value
///   HIDF TAG          hide the element TAG
///   SHOF TAG          show it
///   NSCR              next page
///   PSCR              previous page
///   TCMD text         run text as page-script text; "\n" stands for a line break
///   HEX hex digits    raw command records
/// Blank lines and lines starting with '#' are skipped. Nothing, with the file's line and the
/// reason in error, when a line is wrong.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadServerCommands(
    const std::string& path, std::string& error);

/// The same over text already read; name is what error messages call it.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ParseServerCommands(
    const std::string& text, const std::string& name, std::string& error);

/// Appends the bytes of hex digits, which may be separated by blanks or colons; false, adding
/// nothing, when they are not whole bytes of hex digits.
[[nodiscard]] bool AppendHex(std::vector<std::uint8_t>& out, const std::string& text);

} // namespace peers

#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Builds the server command records of a reply (word, 32-bit argument count, arguments), the
/// ones the wizard carries out. Texts are bytes of the record's code page.
namespace reply {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kTagSize = 4;
/// A SETF value is length-prefixed by one byte.
inline constexpr std::size_t kMaxValue = 255;

/// Any word with its raw arguments.
void AppendRecord(Bytes& out, const std::string& word, const std::string& arguments);
/// SETF: set the element with the tag on the current page; false when tag or value do not fit.
[[nodiscard]] bool AppendSetField(Bytes& out, const std::string& tag, const std::string& value);
/// HIDF or SHOF: hide or show the element with the tag; false when the tag is not 4 bytes.
[[nodiscard]] bool AppendShowField(Bytes& out, const std::string& tag, bool show);
/// NSCR or PSCR: the next or previous page.
void AppendPageStep(Bytes& out, bool forward);
/// TCMD: page-script text to run; a zero byte would end it early, so it is refused.
[[nodiscard]] bool AppendScriptText(Bytes& out, const std::string& text);

} // namespace reply

#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// Scripts, stored records and the registration line carry text in the Western Windows code
// page (1252); the user interface works in Unicode. These convert between the two.
QString FromAnsi(std::string_view bytes);
/// Characters the code page has no byte for become '?': check with FitsAnsi first where that
/// would lose what the user typed.
std::string ToAnsi(const QString& text);
/// True when every character of the text has a byte in the code page.
[[nodiscard]] bool FitsAnsi(const QString& text);

} // namespace platform

#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// Scripts, stored records and the registration line carry text in the Western Windows code
// page (1252); the user interface works in Unicode. These convert between the two.
QString FromAnsi(std::string_view bytes);
std::string ToAnsi(const QString& text);

} // namespace platform

#pragma once

#include <string>
#include <string_view>

namespace elements {

/// The message text with its "%s" replaced by the list name. The text may come from a
/// script's string table, so it is never used as a format: "%%" is a percent sign, and any
/// other '%' stays as it stands.
std::string FormatListMessage(std::string_view text, std::string_view listName);

/// Tells the user that a choice must be made from a popup or combo: message 7 of the "CNST"
/// table (fallback is its built-in text) under the caption "Required".
void ShowSelectionRequired(std::string_view fallback, std::string_view listName);

} // namespace elements

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace elements {

/// What stands for one conversion: given the text after its '%', the replacement and how many
/// characters of that text it takes; nothing when the argument does not fit it.
using PercentArgument
    = std::function<std::optional<std::pair<std::string, std::size_t>>(std::string_view rest)>;

/// A script's string table may replace a message, so its text is never used as a printf
/// format: "%%" is a percent sign, a conversion the argument takes is replaced, and anything
/// else stays as it stands.
std::string ExpandPercent(std::string_view text, const PercentArgument& argument);

} // namespace elements

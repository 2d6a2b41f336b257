#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Why a serial device cannot be opened, for the user: "" when it can be tried, else the
/// path and the reason ("/dev/ttyUSB0: permission denied: add yourself to the dialout group").
std::string SerialDeviceProblem(std::string_view path);

} // namespace platform

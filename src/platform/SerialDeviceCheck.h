#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Why a serial device cannot be opened, for the user: "" when it can be tried, else the
/// path and the reason ("/dev/ttyUSB0: permission denied: add yourself to the dialout group").
std::string SerialDeviceProblem(std::string_view path);

/// Whether joining the dialout group would let the user open a port of that group and mode.
bool DialoutWouldHelp(std::string_view group, unsigned mode, bool userInGroup);

} // namespace platform

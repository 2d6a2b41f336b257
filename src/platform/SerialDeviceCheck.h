#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Why a serial device cannot be opened, for the user: "" when it can be tried, else the
/// path and the reason ("/dev/ttyUSB0: permission denied: add yourself to the dialout group").
std::string SerialDeviceProblem(std::string_view path);

/// The reason for a device the user may not open, from its group, whether the user is in
/// that group, and its permission bits: the dialout hint only where joining would help.
std::string PermissionProblem(const std::string& groupName, bool inGroup, unsigned mode);

} // namespace platform

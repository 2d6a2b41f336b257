#pragma once

#include "protocol/ReceivedRegistration.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace peers {

using Registration = ReceivedRegistration;
using ::DecodeRegistration;

/// For a person: one line for the kind, then one per header and per field.
std::string DescribeRegistration(const Registration& registration);
/// One JSON object on one line; texts converted from the record's code page (Windows-1252).
std::string RegistrationJson(const Registration& registration);

} // namespace peers

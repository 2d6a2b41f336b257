#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace peers {

/// A registration as the server received it: the kind record, the product headers and the
/// user fields, each in the order sent.
struct Registration {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    std::string kind;
    Entries headers;
    Entries fields;
};

/// Decodes the payloads of the data packets of one registration (kind, headers, fields); a
/// record cut short ends its packet's list.
Registration DecodeRegistration(const std::vector<std::vector<std::uint8_t>>& payloads);

/// For a person: one line for the kind, then one per header and per field.
std::string DescribeRegistration(const Registration& registration);
/// One JSON object on one line; texts converted from the record's code page (Windows-1252).
std::string RegistrationJson(const Registration& registration);

} // namespace peers

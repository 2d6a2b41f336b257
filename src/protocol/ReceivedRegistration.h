#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// A registration as the server received it: the kind record, the product headers and the
/// user fields, each in the order sent, their values the record's bytes (code page 1252).
struct ReceivedRegistration {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    std::string kind;
    Entries headers;
    Entries fields;
    /// The kind record was there and both lists ended with their terminator record, so
    /// nothing was cut short.
    bool whole = false;
};

/// Decodes the payloads of the data packets of one registration (kind, headers, fields); a
/// record cut short ends its packet's list.
ReceivedRegistration DecodeRegistration(const std::vector<std::vector<std::uint8_t>>& payloads);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

/// A server command record as the service writes it and NextCommand leaves it: the word, the
/// arguments' length big-endian, then the arguments.
inline std::vector<std::uint8_t> CommandRecord(const char* word, const std::string& arguments)
{
    std::vector<std::uint8_t> record(word, word + 4);
    const auto n = static_cast<std::uint32_t>(arguments.size());
    for (int shift : { 24, 16, 8, 0 })
        record.push_back(static_cast<std::uint8_t>(n >> shift));
    record.insert(record.end(), arguments.begin(), arguments.end());
    return record;
}

} // namespace testsupport

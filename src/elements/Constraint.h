#pragma once

#include <cstdint>
#include <string_view>

/// A rule a field's value must satisfy before its page may be left forward. Constraints live
/// in the program-wide constraint list; elements only point at them.
class Constraint {
public:
    virtual ~Constraint() = default;

    virtual bool Check(std::string_view text) const = 0;
    virtual std::uint32_t GetFlags() const = 0;
};

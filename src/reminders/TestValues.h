#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The test settings "RegReminders/TestVals": up to three decimal numbers separated by blanks
/// (the scheduler's pause in minutes, its number of passes, a reminder interval in minutes).
class TestValues {
public:
    static constexpr const char* kKey = "RegReminders/TestVals";

    explicit TestValues(std::string_view text = {});
    /// The stored text; absent reads as empty.
    static TestValues FromProfile();

    /// The programs only look at a text of more than two characters.
    [[nodiscard]] bool IsSet() const { return m_text.size() > 2; }
    /// How many numbers were read, from the start, before the first text that is not one.
    [[nodiscard]] int Count() const { return m_count; }
    /// The number at index (0 to 2) when at least index + 1 were read.
    [[nodiscard]] std::optional<std::int64_t> Number(int index) const;
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    std::array<std::int64_t, 3> m_numbers {};
    int m_count = 0;
};

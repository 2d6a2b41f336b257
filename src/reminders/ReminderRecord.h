#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// One reminder, as the wizard and the scheduler share it in "RegReminders/Schedules": 220
/// bytes, little-endian, with NUL-padded text fields.
class ReminderRecord {
public:
    static constexpr std::size_t kSize = 220;
    static constexpr std::size_t kTextSize = 32;
    static constexpr std::size_t kDueTextSize = 12;
    static constexpr std::size_t kReservedSize = 16;
    static constexpr std::size_t kCommandSize = 128;
    static constexpr std::string_view kLive = "RMD1";
    static constexpr std::string_view kVoid = "VOID";

    /// Byte offsets of the fields.
    static constexpr std::size_t kSizeOffset = 0;
    static constexpr std::size_t kKindOffset = 4;
    static constexpr std::size_t kCodeOffset = 8;
    static constexpr std::size_t kTextOffset = 12;
    static constexpr std::size_t kCreatedOffset = 44;
    static constexpr std::size_t kDueOffset = 48;
    static constexpr std::size_t kIntervalOffset = 52;
    static constexpr std::size_t kDueTextOffset = 56;
    static constexpr std::size_t kPostponedOffset = 68;
    static constexpr std::size_t kReservedOffset = 72;
    static constexpr std::size_t kCommandOffset = 88;
    static constexpr std::size_t kEndMarkOffset = 216;

    using Bytes = std::array<std::uint8_t, kSize>;

    /// A live reminder for the product, due minutes from now (seconds since 1970, UTC).
    /// The text is cut to 32 bytes and the command to 127.
    static ReminderRecord Make(std::string_view productCode, std::string_view text,
        std::string_view command, std::int64_t minutes, std::int64_t now);

    /// The record at data, when size holds one whole record whose size field is 220.
    [[nodiscard]] static std::optional<ReminderRecord> FromBytes(
        const std::uint8_t* data, std::size_t size);
    Bytes ToBytes() const;

    /// True when a due time is set and now is later than it.
    [[nodiscard]] bool IsDue(std::int64_t now) const;
    /// Due one interval from now, with the interval set to minutes when they are positive;
    /// counts the postponement.
    void Reschedule(std::int64_t minutes, std::int64_t now);

    /// The kind begins with "RM": the readers take nothing else.
    [[nodiscard]] bool IsReadable() const;
    [[nodiscard]] bool IsVoid() const { return Kind() == kVoid; }
    void MarkVoid();
    /// Compares the four code bytes.
    [[nodiscard]] bool HasCode(std::string_view productCode) const;

    std::string Kind() const;
    std::string ProductCode() const;
    /// The reminder text up to its first NUL, at most 32 bytes.
    std::string Text() const;
    std::string Command() const;
    std::uint32_t Created() const { return m_created; }
    std::uint32_t Due() const { return m_due; }
    std::uint32_t Interval() const { return m_interval; }
    std::uint32_t Postponed() const { return m_postponed; }
    std::string DueText() const;

    /// YYMMDDhhmm of the local time, or eleven '0' characters for the time 0.
    static std::string FormatDueText(std::uint32_t due);
    /// The four code bytes: the first four characters, padded with blanks.
    static std::array<std::uint8_t, 4> CodeBytes(std::string_view productCode);

private:
    ReminderRecord() = default;

    std::array<std::uint8_t, 4> m_kind {};
    std::array<std::uint8_t, 4> m_code {};
    std::array<std::uint8_t, kTextSize> m_text {};
    std::uint32_t m_created = 0;
    std::uint32_t m_due = 0;
    std::uint32_t m_interval = 0;
    std::array<std::uint8_t, kDueTextSize> m_dueText {};
    std::uint32_t m_postponed = 0;
    std::array<std::uint8_t, kReservedSize> m_reserved {};
    std::array<std::uint8_t, kCommandSize> m_command {};
    std::array<std::uint8_t, 4> m_tail {};
};

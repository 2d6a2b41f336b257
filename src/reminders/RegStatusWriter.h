#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

/// Stamps a product's registration outcome, with the date, into "RegStatus/<product code>",
/// where the wizard and the scheduler both find it.
class RegStatusWriter {
public:
    /// Status codes, as stored.
    static constexpr char kModem = 'M';
    static constexpr char kEmail = 'E';
    static constexpr char kPrinted = 'B';
    static constexpr char kInternet = 'I';
    static constexpr char kFailed = 'F';
    static constexpr char kLater = 'L';
    static constexpr char kNever = 'N';
    static constexpr char kSchedulerNever = 'K';

    /// Keeps the first four characters of the code (the header "PROD").
    explicit RegStatusWriter(std::string_view productCode);

    /// Writes the status text for the product, dated when (absent: now). False when the
    /// code cannot name a settings key (empty, or holding a key separator) or the write failed.
    [[nodiscard]] bool WriteStatus(char status,
        std::optional<std::chrono::system_clock::time_point> when = std::nullopt) const;

    const std::string& ProductCode() const { return m_productCode; }

    /// M, E, B and I: the product is registered.
    [[nodiscard]] static bool IsSuccess(char status)
    {
        return status == kModem || status == kEmail || status == kPrinted || status == kInternet;
    }
    /// The status code stored for a product (a reminder's code, blank-padded or not), or 0.
    static char ReadStatus(std::string_view productCode);

    /// "<status> YYMMDDhhmm" in local time.
    static std::string FormatStatus(char status, std::chrono::system_clock::time_point when);
    /// The settings key of the product's status, "RegStatus/<code>".
    static std::string StatusKey(std::string_view productCode);

private:
    std::string m_productCode;
};

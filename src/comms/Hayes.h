#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// The Hayes command set as both the line service and the modem device speak it.
namespace hayes {

/// Three of these with a guard time of silence on either side leave data mode.
inline constexpr std::string_view kEscape = "+++";
inline constexpr std::string_view kHangUpCommand = "ATH0\r";

/// One result code: its word form as a modem sends it in verbal mode, its digit form in
/// numeric mode, and its code.
struct Result {
    std::string_view wordForm;
    std::string_view digitForm;
    std::int16_t code;
};

inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kConnect = 1;
inline constexpr std::int16_t kRing = 2;
inline constexpr std::int16_t kNoCarrier = 3;
inline constexpr std::int16_t kError = 4;
inline constexpr std::int16_t kNoDialTone = 6;
inline constexpr std::int16_t kBusy = 7;
inline constexpr std::int16_t kNoAnswer = 8;
/// Any other answer that holds "CONNECT".
inline constexpr std::int16_t kConnectOther = 99;

/// The modem's answers in the matcher's row order: searched from the last row, a longer answer
/// is found before one it contains.
inline constexpr Result kResults[] = {
    { "\r\nOK\r\n", "\r0\r", kOk },
    { "CONNECT", "\r99\r", kConnectOther },
    { "\r\nCONNECT\r\n", "\r1\r", kConnect },
    { "\r\nRING\r\n", "\r2\r", kRing },
    { "\r\nNO CARRIER\r\n", "\r3\r", kNoCarrier },
    { "\r\nERROR\r\n", "\r4\r", kError },
    { "\r\nCONNECT 1200\r\n", "\r5\r", 5 },
    { "\r\nNO DIAL TONE\r\n", "\r6\r", kNoDialTone },
    { "\r\nNO DIALTONE\r\n", "\r6\r", kNoDialTone },
    { "\r\nBUSY\r\n", "\r7\r", kBusy },
    { "\r\nNO ANSWER\r\n", "\r8\r", kNoAnswer },
    { "JUNK", "JUNK", kOk },
    { "\r\nCONNECT 2400\r\n", "\r10\r", 10 },
    { "\r\nCONNECT FAST\r\n", "\r50\r", 50 },
    { "\r\nRRING\r\n", "\r52\r", 52 },
};

/// The code of one answer line without its line ends ("BUSY", "CONNECT 9600"), or nothing
/// when it is no result (an echo, data).
[[nodiscard]] std::optional<std::int16_t> LineResult(std::string_view line);

/// True for a code that says the call is up.
[[nodiscard]] bool IsConnect(std::int16_t code);

} // namespace hayes

/*
 * Tests the hex dump that Dumper writes to a displayer. The first test compares whole dumps byte
 * for byte, so any change of spacing fails it. The second checks that the output obeys the
 * displayer's own state: none attached, disabled, or clearing before each line.
 */
#include "comms/Dumper.h"

#include "comms/RecordingDisplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using commstest::RecordingDisplayer;

// Suits printable text only: a literal passed here ends at its first zero byte, so the case with
// unprintable bytes lists them as numbers.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(DumperTest, WritesTheExactLayout)
{
    struct Case {
        const char* name;
        // Null leaves out the header line.
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::int64_t seconds;
        std::string expected;
    };
    // A full line holds ten bytes in two groups of five, with a decimal offset in front, so 21
    // bytes give lines at 0, 10 and 20. Hex values are padded with a space and not a zero: byte
    // 0x00 appears as " 0".
    const Case cases[] = {
        { "no bytes: only the header", "Sent", {}, 7, "\r\nSent 0  @ 7" },
        { "exactly ten: header, empty line, one full line", "Rcvd", Bytes("0123456789"), 12,
            "\r\nRcvd 10  @ 12\r\n"
            "   0    30 31 32 33 34    35 36 37 38 39     ||  01234   56789\r\n" },
        { "twelve: a full line and a short one", "Sent", Bytes("ABCDEFGHIJKL"), 3,
            "\r\nSent 12  @ 3\r\n"
            "   0    41 42 43 44 45    46 47 48 49 4a     ||  ABCDE   FGHIJ\r\n"
            "  10    4b 4c     ||  KL\r\n" },
        { "unprintable and high bytes show as dots", "Rcvd",
            { 0x00, 0x1F, 0x7F, 0x80, 0xFF, 0x20, 0x7E }, 0,
            "\r\nRcvd 7  @ 0\r\n"
            "   0     0 1f 7f 80 ff    20 7e     ||  .....    ~\r\n" },
        { "a second group break starts on the third line", "Sent", Bytes("abcdefghijklmnopqrstu"),
            1,
            "\r\nSent 21  @ 1\r\n"
            "   0    61 62 63 64 65    66 67 68 69 6a     ||  abcde   fghij\r\n"
            "  10    6b 6c 6d 6e 6f    70 71 72 73 74     ||  klmno   pqrst\r\n"
            "  20    75     ||  u\r\n" },
        { "no label: no header, still the empty line first", nullptr, Bytes("ab"), 9,
            "\r\n   0    61 62     ||  ab\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDisplayer sink;
        Dumper dumper(&sink);
        dumper.Dump(c.label, c.bytes.data(), c.bytes.size(), c.seconds);
        EXPECT_EQ(sink.bytes, c.expected);
    }
}

TEST(DumperTest, GoesThroughTheDisplayersWriteRules)
{
    RecordingDisplayer sink;
    // Starts without a displayer, and a dump is then dropped without failing.
    Dumper dumper;
    const std::vector<std::uint8_t> bytes = Bytes("xyz");
    dumper.Dump("Sent", bytes.data(), bytes.size(), 1);
    EXPECT_EQ(sink.bytes, "");

    dumper.SetDisplayer(&sink);
    EXPECT_EQ(dumper.GetDisplayer(), &sink);
    sink.SetEnabled(false);
    dumper.Dump("Sent", bytes.data(), bytes.size(), 1);
    EXPECT_EQ(sink.bytes, "");

    // On a clear-first sink each line replaces the last and carries no line end.
    sink.SetEnabled(true);
    sink.SetClearFirst(true);
    dumper.Dump("Sent", "xyz", 3, 1);
    // There are three clears because the dump makes three line writes: the header, the empty line
    // and the bytes. The line break before "Sent" survives because it is part of the header's
    // text, not a line end.
    EXPECT_EQ(sink.bytes, "<clear>\r\nSent 3  @ 1<clear><clear>   0    78 79 7a     ||  xyz");
}

} // namespace

/*
 * Checks how four numbers in a script line become a rectangle. A signed number builds on the
 * rectangle read before it, so the reader carries state from one line to the next. All tests share
 * one reader, and those that check a relative form first read a line of plain numbers to set a
 * known start.
 */
#include "script/ElementLine.h"

#include "script/NimStrStream.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// One reader for the whole program, as the interpreter keeps one for its life.
LineReader g_reader;

NimRect Read(const std::string& text)
{
    NimStrStream in(text);
    return g_reader.ReadRect(in);
}

struct Position {
    std::int32_t x, y, width, height;
};

void ExpectPosition(const NimRect& r, const Position& p)
{
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.top, p.y);
    EXPECT_EQ(r.Width(), p.width);
    EXPECT_EQ(r.Height(), p.height);
}

// The lines before the last one only set the previous rectangle.
struct Case {
    const char* name;
    std::vector<std::string> lines; // read in order; the last one is checked
    Position expected;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.name << '"'; }
};

class ReadRectTest : public ::testing::TestWithParam<Case> { };

TEST_P(ReadRectTest, RelativeFormsBuildOnThePreviousRectangle)
{
    const Case& c = GetParam();
    NimRect last;
    for (const std::string& line : c.lines)
        last = Read(line);
    ExpectPosition(last, c.expected);
}

// An unsigned number stands for itself, a signed left or top is an offset, and a signed width or
// height keeps the old size whatever its digits. After 100 200 50 15, the line "-10 +5 +99 -1"
// gives 100 - 10 = 90, 200 + 5 = 205, then 50 and 15 again. Hexadecimal and octal forms are read
// too: 0x10 is 16 and 010 is 8. The case name becomes part of the test name, so it must be unique
// and hold no blanks.
INSTANTIATE_TEST_SUITE_P(Cases, ReadRectTest,
    ::testing::Values(
        Case { "EditUnderAPage", { "0 0 640 460", "10 +20 +0 15" }, { 10, 20, 640, 15 } },
        Case { "NegativeOffsetsAndIgnoredDigits", { "100 200 50 15", "-10 +5 +99 -1" },
            { 90, 205, 50, 15 } },
        Case { "PlusZeroKeepsTheSize", { "5 5 30 40", "50 60 +0 +0" }, { 50, 60, 30, 40 } },
        Case { "MinusIsAlwaysRelative", { "10 10 20 20", "-5 -5 -3 -3" }, { 5, 5, 20, 20 } },
        Case { "ResultBecomesThePrevious", { "0 0 100 100", "+10 +10 +0 +0", "+10 +10 +0 +0" },
            { 20, 20, 100, 100 } },
        Case { "PlainNumbersIgnoreThePrevious", { "70 80 90 99", "1 2 3 4" }, { 1, 2, 3, 4 } },
        Case { "ScriptNumberForms", { "0 0 7 7", "0x10 010 +0 5" }, { 16, 8, 7, 5 } },
        Case { "WhiteSpaceAndLineEnds", { "0 0 7 7", "\t 3\r\n +4   +1\t2" }, { 3, 4, 7, 2 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRectState, PlainRectangleReadsFourIntegersAndLeavesThePreviousAlone)
{
    // The plain read in between takes "+10" as 10 and "+0" as a width of 0. Asking for four times
    // "+0" afterwards gives 30 40 50 60 back, so the shared reader was not touched.
    Read("30 40 50 60");
    NimStrStream plain(std::string_view("+10 -5 +0 20"));
    ExpectPosition(LineReader::ReadPlainRect(plain), { 10, -5, 0, 20 });
    ExpectPosition(Read("+0 +0 +0 +0"), { 30, 40, 50, 60 });
}

TEST(ReadRectState, AnUnreadableNumberFailsTheStream)
{
    std::string text = "10 20 wide 5 more";
    NimStrStream in(text);
    g_reader.ReadRect(in);
    EXPECT_TRUE(in.fail());
}

TEST(ReadRectState, ConsumesExactlyTheFourNumbers)
{
    std::string text = "1 2 3 4 77 Title";
    NimStrStream in(text);
    g_reader.ReadRect(in);
    std::int32_t next = 0;
    ASSERT_TRUE(ReadInt(in, next));
    EXPECT_EQ(next, 77);
}

} // namespace

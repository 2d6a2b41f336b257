#include "record/PimString.h"
#include "record/PimStr255.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Fills the bytes past a string's capacity. The texts used with Guarded are ASCII, so an overrun
// can't look like the guard.
constexpr std::uint8_t kGuard = 0xAB;

// A string of the given capacity inside a larger buffer, so writes past it show up.
struct Guarded {
    explicit Guarded(std::uint16_t capacity)
        : buffer(capacity + 8u, kGuard)
        , capacity(capacity)
        , string(buffer.data(), capacity)
    {
        // The string has wrapped the buffer while its first byte was still the guard, 0xAB or 171;
        // this sets the length to zero so that it starts empty.
        buffer[0] = 0;
    }
    bool GuardIntact() const
    {
        // The capacity counts the length byte, so index capacity is the first byte the string must
        // not touch.
        for (std::size_t i = capacity; i < buffer.size(); ++i) {
            if (buffer[i] != kGuard)
                return false;
        }
        return true;
    }

    // Has to stay ahead of string: members are initialised in declaration order, and string is
    // given buffer.data(). It must not be resized later, since string goes on writing to this
    // storage.
    std::vector<std::uint8_t> buffer;
    std::uint16_t capacity;
    PimString string;
};

// Repeats a to z, so neighbouring bytes differ and a copy shifted by one would show.
std::vector<std::uint8_t> Letters(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
    return bytes;
}

struct AssignCase {
    std::uint16_t capacity;
    std::size_t length;
    // Expected length after Assign: length modulo 256, then no more than capacity - 1.
    std::size_t stored;
};

void PrintTo(const AssignCase& c, std::ostream* os)
{
    *os << "capacity " << c.capacity << ", length " << c.length;
}

class PimStringAssign : public testing::TestWithParam<AssignCase> { };

TEST_P(PimStringAssign, LengthWrapsModulo256ThenIsCutToCapacity)
{
    const AssignCase& c = GetParam();
    Guarded g(c.capacity);
    std::vector<std::uint8_t> source = Letters(c.length);
    g.string.Assign(source.data(), source.size());
    EXPECT_EQ(g.string.Length(), c.stored);
    EXPECT_EQ(g.buffer[0], c.stored);
    EXPECT_EQ(g.string.View(), std::string(source.begin(), source.begin() + c.stored));
    EXPECT_TRUE(g.GuardIntact());
}

// With capacity 6 and length 258, the length wraps to 2, which fits, so 2 bytes are stored;
// cutting first would have left 5. A length of 256 wraps to 0 and empties the string. Capacity 1
// has room for the length byte alone, and capacity 600 still takes no more than 255.
INSTANTIATE_TEST_SUITE_P(Table, PimStringAssign,
    testing::Values(AssignCase { 256, 10, 10 }, AssignCase { 256, 255, 255 },
        AssignCase { 256, 256, 0 }, AssignCase { 256, 260, 4 }, AssignCase { 6, 5, 5 },
        AssignCase { 6, 10, 5 }, AssignCase { 6, 258, 2 }, AssignCase { 1, 3, 0 },
        AssignCase { 600, 255, 255 }));

TEST(PimString, AppendsWhatFitsAndNothingToAFullString)
{
    Guarded g(8);
    g.string.Assign(reinterpret_cast<const std::uint8_t*>("abcde"), 5);
    // Capacity 8 leaves 7 bytes for text. With 5 in use, x and y fit and z is dropped, and the
    // call returns the 2 bytes added.
    EXPECT_EQ(g.string.AppendText("xyz"), 2u);
    EXPECT_EQ(g.string.View(), "abcdexy");

    EXPECT_FALSE(g.string.AppendChar('!'));
    EXPECT_EQ(g.string.AppendText("more"), 0u);
    EXPECT_EQ(g.string.View(), "abcdexy");
    EXPECT_TRUE(g.GuardIntact());

    g.string.Clear();
    EXPECT_TRUE(g.string.AppendChar('q'));
    EXPECT_EQ(g.string.AppendBytes(reinterpret_cast<const std::uint8_t*>("rs"), 2), 2u);
    EXPECT_EQ(g.string.View(), "qrs");
}

TEST(PimString, FullPimStr255IgnoresAnyAppend)
{
    PimStr255 full(std::string(255, 'v'));
    ASSERT_EQ(full.Length(), 255u);
    EXPECT_FALSE(full.AppendChar('w'));
    EXPECT_EQ(full.AppendText("w"), 0u);
    EXPECT_EQ(full.View(), std::string(255, 'v'));
}

TEST(PimString, LengthNeverPassesOneByteInALargerBuffer)
{
    Guarded g(600);
    // The buffer has room for 599 bytes of text, but one length byte can't count past 255.
    EXPECT_EQ(g.string.MaxLength(), 255u);
    std::vector<std::uint8_t> source = Letters(255);
    g.string.Assign(source.data(), source.size());
    EXPECT_FALSE(g.string.AppendChar('!'));
    EXPECT_EQ(g.string.AppendText("more"), 0u);
    EXPECT_EQ(g.string.Length(), 255u);
}

TEST(PimString, WrapsABufferAsItStandsCuttingAnOverlongLengthByte)
{
    // The length byte claims 9, yet the 5-byte buffer holds 4 bytes of text. Wrapping cuts the
    // length to 4, so the string is full and refuses an append.
    std::array<std::uint8_t, 5> buffer { 9, 'W', 'X', 'Y', 'Z' };
    PimString wrapped(buffer.data(), static_cast<std::uint16_t>(buffer.size()));
    EXPECT_EQ(wrapped.View(), "WXYZ");
    EXPECT_FALSE(wrapped.AppendChar('!'));
}

struct FindCase {
    std::string text;
    std::size_t start;
    // One-based like start, which leaves 0 free to mean that nothing was found.
    std::size_t position;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" from " << c.start;
}

class PimStringFind : public testing::TestWithParam<FindCase> { };

TEST_P(PimStringFind, GivesTheOneBasedPositionFromTheStartOrZero)
{
    PimStr255 value("ABCABC");
    const FindCase& c = GetParam();
    EXPECT_EQ(value.Find(c.text, c.start), c.position);
}

// In ABCABC, BC from 3 passes over the match at 2 and gives 5, and from 6 too little text is left.
// A start of 0 works like 1. An empty search text gives 0, unlike std::string::find, which matches
// it at the start.
INSTANTIATE_TEST_SUITE_P(Table, PimStringFind,
    testing::Values(FindCase { "BC", 1, 2 }, FindCase { "BC", 2, 2 }, FindCase { "BC", 3, 5 },
        FindCase { "BC", 6, 0 }, FindCase { "ABCABC", 1, 1 }, FindCase { "C", 6, 6 },
        FindCase { "C", 7, 0 }, FindCase { "ABCABCA", 1, 0 }, FindCase { "X", 1, 0 },
        FindCase { "", 1, 0 }, FindCase { "A", 0, 1 }, FindCase { "bc", 1, 0 }));

TEST(PimString, FindIgnoresBytesPastTheLength)
{
    std::array<std::uint8_t, 6> buffer { 3, 'A', 'B', 'C', 'D', 'E' };
    PimString value(buffer.data(), static_cast<std::uint16_t>(buffer.size()));
    // C is the last byte within the length of 3, and the D after it in the buffer must not
    // complete a match.
    EXPECT_EQ(value.Find("CD"), 0u);
    EXPECT_EQ(value.Find("C"), 3u);
}

TEST(PimStr255, TextIsCountedUpTo255EvenWithoutATerminator)
{
    // No terminator anywhere in the array: counting must stop at 255.
    std::array<char, 255> unterminated;
    unterminated.fill('u');
    EXPECT_EQ(PimStr255(unterminated.data()).Length(), 255u);

    std::string longText(300, 'l');
    EXPECT_EQ(PimStr255(longText.c_str()).View(), std::string(255, 'l'));
    EXPECT_EQ(PimStr255(std::string_view(longText)).View(), std::string(255, 'l'));
    // The cast selects the const char* constructor, for which a null pointer means an empty
    // string.
    EXPECT_TRUE(PimStr255(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(PimStr255().IsEmpty());

    // Given bytes and a count, the constructor wraps as Assign does: 258 becomes 2 and leaves ab,
    // while the text forms above cut 300 to 255.
    std::vector<std::uint8_t> bytes = Letters(258);
    EXPECT_EQ(PimStr255(bytes.data(), bytes.size()).View(), "ab");
}

TEST(PimStr255, CopiesOwnTheirBuffer)
{
    PimStr255 original("first");
    PimStr255 copy(original);
    PimStr255 assigned("other");
    assigned = original;

    original.Assign(reinterpret_cast<const std::uint8_t*>("changed"), 7);
    EXPECT_EQ(copy.View(), "first");
    EXPECT_EQ(assigned.View(), "first");
    EXPECT_NE(copy.Pascal(), original.Pascal());
    EXPECT_NE(assigned.Pascal(), original.Pascal());

    EXPECT_TRUE(copy.AppendChar('!'));
    EXPECT_EQ(copy.View(), "first!");
    EXPECT_EQ(original.View(), "changed");

    PimStr255& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.View(), "first");
}

} // namespace

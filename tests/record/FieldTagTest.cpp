/*
 * Checks the four-byte tag that names a field: how texts and length-prefixed strings become four
 * bytes, how those bytes compare and copy out, and how the first one sorts a tag into a class. The
 * conversion tests compare with fixed byte arrays. A parameter table then runs one class test per
 * row, in which exactly one of the four class predicates has to hold.
 */
#include "record/FieldTag.h"

#include "record/PimStr255.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using Bytes = std::array<std::uint8_t, 4>;

TEST(FieldTag, StartsUnsetAndNamesTheEndMarker)
{
    FieldTag tag;
    EXPECT_EQ(tag.Bytes(), (Bytes { '?', '?', '?', '?' }));
    EXPECT_EQ(tag, FieldTag::kUnset);
    EXPECT_FALSE(tag.IsSet());
    EXPECT_EQ(FieldTag::kEndMarker.ToString(), "ZZZZ");
    EXPECT_TRUE(FieldTag("FNAM").IsSet());
}

TEST(FieldTag, TakesTheFirstFourCharactersAndPadsShortTextsWithZeros)
{
    EXPECT_EQ(FieldTag("FNAMEXTRA").Bytes(), (Bytes { 'F', 'N', 'A', 'M' }));
    EXPECT_EQ(FieldTag("AB").Bytes(), (Bytes { 'A', 'B', 0, 0 }));
    // An empty text gives four zero bytes, which is not the unset tag with its four question
    // marks.
    EXPECT_EQ(FieldTag("").Bytes(), (Bytes { 0, 0, 0, 0 }));
    EXPECT_EQ(FieldTag("AB").ToString(), "AB");
}

TEST(FieldTag, ComparesAllFourBytesCaseSensitively)
{
    EXPECT_EQ(FieldTag("FNAM"), FieldTag("FNAMX"));
    EXPECT_NE(FieldTag("FNAM"), FieldTag("fnam"));
    EXPECT_NE(FieldTag("FNAM"), FieldTag("FNAN"));
    // The short tag is padded with a zero byte, so it differs from a tag whose fourth byte is a
    // question mark.
    EXPECT_NE(FieldTag("FNA"), FieldTag("FNA?"));
}

TEST(FieldTag, FromPascalReadsOnlyTheValueBytes)
{
    PimStr255 full("CITYWIDE");
    EXPECT_EQ(FieldTag::FromPascal(full), FieldTag("CITY"));

    // A stale "CD" lies past the length of 2; it is not part of the tag.
    std::array<std::uint8_t, 6> buffer { 2, 'A', 'B', 'C', 'D', 0 };
    // The capacity covers the whole 6 bytes, so it is the length byte, 2, that keeps C and D out
    // of the tag.
    PimString shortValue(buffer.data(), static_cast<std::uint16_t>(buffer.size()));
    EXPECT_EQ(FieldTag::FromPascal(shortValue).Bytes(), (Bytes { 'A', 'B', 0, 0 }));
}

TEST(FieldTag, CopiesOutFourBytesOrATerminatedText)
{
    FieldTag tag("PROD");
    // The fifth byte is a marker: CopyTo writes four bytes without a terminator, so 0xEE must
    // remain.
    std::array<std::uint8_t, 5> raw { 0, 0, 0, 0, 0xEE };
    tag.CopyTo(raw.data());
    EXPECT_EQ(raw, (std::array<std::uint8_t, 5> { 'P', 'R', 'O', 'D', 0xEE }));

    // CopyText writes four characters and a terminator, so a caller needs room for five; the sixth
    // x must stay.
    std::array<char, 6> text { 'x', 'x', 'x', 'x', 'x', 'x' };
    tag.CopyText(text.data());
    EXPECT_EQ(std::string(text.data()), "PROD");
    EXPECT_EQ(text[5], 'x');

    EXPECT_EQ(FieldTag::FromBytes(raw.data()), tag);
}

enum class Kind { Decoration, Internal, Private, Public };

struct ClassCase {
    std::string text;
    Kind kind;
};

// GoogleTest calls this to describe a row. Bytes outside 0x20 to 0x7E come out as dots, which
// keeps 0xE9 out of the test output.
void PrintTo(const ClassCase& c, std::ostream* os)
{
    *os << '"';
    for (unsigned char ch : c.text)
        *os << (ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '.');
    *os << '"';
}

class FieldTagClass : public testing::TestWithParam<ClassCase> { };

TEST_P(FieldTagClass, FirstCharacterDecidesTheClass)
{
    const ClassCase& c = GetParam();
    FieldTag tag(c.text);
    EXPECT_EQ(tag.IsDecoration(), c.kind == Kind::Decoration);
    EXPECT_EQ(tag.IsInternal(), c.kind == Kind::Internal);
    EXPECT_EQ(tag.IsPrivate(), c.kind == Kind::Private);
    EXPECT_EQ(tag.IsPublic(), c.kind == Kind::Public);
}

// The backquote and the brace are the ASCII neighbours of a and z, so these rows fix the private
// range at the lowercase letters. The unset tag, a first byte of 0xE9 and the empty text, whose
// first byte is zero, count as public.
INSTANTIATE_TEST_SUITE_P(Table, FieldTagClass,
    testing::Values(ClassCase { "-Lng", Kind::Decoration }, ClassCase { ";MTH", Kind::Internal },
        ClassCase { "_CAL", Kind::Internal }, ClassCase { "itcd", Kind::Private },
        ClassCase { "aXYZ", Kind::Private }, ClassCase { "zzzz", Kind::Private },
        ClassCase { "`abc", Kind::Public }, ClassCase { "{abc", Kind::Public },
        ClassCase { "FNAM", Kind::Public }, ClassCase { "ZZZZ", Kind::Public },
        ClassCase { "????", Kind::Public }, ClassCase { "1ABC", Kind::Public },
        ClassCase { "\xE9t\xE9s", Kind::Public }, ClassCase { "", Kind::Public }));

} // namespace

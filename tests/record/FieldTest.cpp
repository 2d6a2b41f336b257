/*
 * Checks how one field turns its tag and value into bytes. A record is four tag bytes, a colon,
 * the value and a zero byte; the other forms change the terminator or leave out a part. Written
 * captures what a field sends to a stream and Appended what it adds to a byte vector, so both
 * routes can be held against the same expected text.
 */
#include "record/Field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::string Written(const std::function<void(std::ostream&)>& write)
{
    std::ostringstream out;
    write(out);
    return out.str();
}

// Takes data by value, so the result holds the starting bytes and the record together. Building
// the string from iterators keeps zero bytes in it.
std::string Appended(const Field& field, std::vector<std::uint8_t> data = {})
{
    field.AppendRecord(data);
    return std::string(data.begin(), data.end());
}

TEST(Field, StartsWithAnUnsetTagAndNoValue)
{
    Field field;
    EXPECT_EQ(field.GetTag(), FieldTag::kUnset);
    EXPECT_TRUE(field.IsEmpty());
}

TEST(Field, WritesEachTextForm)
{
    Field field(FieldTag("ZIPC"), "111");
    // The s suffix gives the literal its full length; without it the comparison would end at the
    // zero byte and miss the terminator.
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteRecord(o); }), "ZIPC:111\0"s);
    EXPECT_EQ(
        Written([&](std::ostream& o) { field.WriteRecordTerminated(o, '\n'); }), "ZIPC:111\n");
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteValueTab(o); }), "111\t");
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteTagTab(o); }), "ZIPC\t");
    EXPECT_EQ(field.CopyValueText(), "111");
}

TEST(Field, AppendRecordAddsTheRecordBytesAfterWhatIsThere)
{
    Field field(FieldTag("CITY"), "Oslo");
    // The zero byte already in the vector must stay: the record goes after the last byte, not at
    // the first zero.
    EXPECT_EQ(Appended(field, { 'x', 0 }), "x\0CITY:Oslo\0"s);
    EXPECT_EQ(Appended(field), Written([&](std::ostream& o) { field.WriteRecord(o); }));
}

TEST(Field, FullValueMakesA261ByteRecord)
{
    std::string value(255, 'v');
    Field field(FieldTag("NOTE"), value);
    std::string expected = "NOTE:" + value + "\0"s;
    ASSERT_EQ(expected.size(), 4u + 1u + 255u + 1u);
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteRecord(o); }), expected);
    EXPECT_EQ(Appended(field), expected);
}

TEST(Field, ShortTagAndEmptyValueKeepTheRecordShape)
{
    Field field(FieldTag("AB"), "");
    // A two-letter tag still fills four bytes, so the colon stays at offset 4, and an empty value
    // is still followed by the zero byte.
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteRecord(o); }), "AB\0\0:\0"s);
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteTagTab(o); }), "AB\0\0\t"s);
}

TEST(Field, ValueBytesAreWrittenUnchanged)
{
    // Holds a zero byte in the middle, so the first zero in a record need not be its end.
    std::string value = "a\0b\t\xFF"s;
    Field field(FieldTag("BIN "), value);
    EXPECT_EQ(Written([&](std::ostream& o) { field.WriteRecord(o); }), "BIN :" + value + "\0"s);
    EXPECT_EQ(Appended(field), "BIN :" + value + "\0"s);
}

TEST(Field, SetTagAndValueReplacesBoth)
{
    // The old value is longer than the new one, so leftover bytes would show if the length were
    // not replaced as well.
    Field field(FieldTag("OLD "), "a much longer old value");
    field.SetTagAndValue(FieldTag("NEW "), PimStr255("new"));
    EXPECT_EQ(field.GetTag(), FieldTag("NEW "));
    EXPECT_EQ(field.CopyValueText(), "new");
}

TEST(Field, CopiesAreIndependent)
{
    Field original(FieldTag("FNAM"), "Ada");
    Field copy(original);
    Field assigned;
    assigned = original;

    original.SetTagAndValue(FieldTag("LNAM"), PimStr255("Lovelace"));
    for (const Field* f : { &copy, &assigned }) {
        EXPECT_EQ(f->GetTag(), FieldTag("FNAM"));
        EXPECT_EQ(f->CopyValueText(), "Ada");
        // Equal contents are not enough: the copies must have their text at another address than
        // the original.
        EXPECT_NE(f->Pascal(), original.Pascal());
    }
}

} // namespace

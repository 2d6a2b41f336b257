/*
 * Checks how a list of tagged text fields stores, finds, merges and copies its entries. Contents
 * and ListOf turn a list into ordered pairs of tag and value and back, so that one comparison
 * covers count, order, tags and values together. Fields go in through SetString, Set, SetPascal or
 * Merge and are read back through Find, Get and GetString. Positions reported by Find count from
 * 1, while At counts from 0.
 */
#include "record/FieldList.h"

#include "record/Field.h"
#include "record/FieldTag.h"
#include "record/PimStr255.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies tags and values into strings by index from 0 to Count() - 1, so the result can still be
// compared after the list has changed or been cleared.
Entries Contents(const FieldList& list)
{
    Entries entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.emplace_back(list.At(i).GetTag().ToString(), list.At(i).CopyValueText());
    return entries;
}

// Goes through SetString, which replaces the value of a present tag. A tag repeated in entries
// would therefore give one field with the last value at the first place, and Contents would not
// return the same pairs.
FieldList ListOf(const Entries& entries)
{
    FieldList list;
    for (const auto& [tag, value] : entries)
        list.SetString(FieldTag(tag), value);
    return list;
}

TEST(FieldList, SettingAPresentTagChangesItInPlace)
{
    FieldList list;
    list.SetString(FieldTag("ZIPC"), "111");
    list.SetString(FieldTag("ZIPC"), "222");
    EXPECT_EQ(Contents(list), (Entries { { "ZIPC", "222" } }));
    // Starts at 0, the value for an absent tag, so the 1 expected below has to come from Find.
    std::uint16_t position = 0;
    ASSERT_NE(list.Find(FieldTag("ZIPC"), &position), nullptr);
    EXPECT_EQ(position, 1);
}

TEST(FieldList, KeepsInsertionOrderAndReportsPositions)
{
    FieldList list = ListOf({ { "FNAM", "Ada" }, { "LNAM", "King" }, { "CITY", "London" } });
    list.SetString(FieldTag("LNAM"), "Lovelace");
    // Tags differ by case, so this adds a fourth field and leaves FNAM alone, while the new LNAM
    // value above keeps second place.
    list.SetString(FieldTag("fnam"), "private");
    EXPECT_EQ(Contents(list),
        (Entries { { "FNAM", "Ada" }, { "LNAM", "Lovelace" }, { "CITY", "London" },
            { "fnam", "private" } }));

    std::uint16_t position = 99;
    EXPECT_EQ(list.Find(FieldTag("CITY"), &position)->CopyValueText(), "London");
    EXPECT_EQ(position, 3);
    EXPECT_EQ(list.Find(FieldTag("fnam"), &position)->CopyValueText(), "private");
    EXPECT_EQ(position, 4);
    // A failed Find also writes the position: the 4 left by the call before must become 0, so an
    // old position can't be taken for a hit.
    EXPECT_EQ(list.Find(FieldTag("ZIPC"), &position), nullptr);
    EXPECT_EQ(position, 0);
}

TEST(FieldList, AbsentTagReadsEmpty)
{
    FieldList list = ListOf({ { "FNAM", "Ada" } });
    EXPECT_EQ(list.GetString(FieldTag("LNAM")), "");
    EXPECT_TRUE(list.Get(FieldTag("LNAM")).IsEmpty());
    EXPECT_EQ(list.Get(FieldTag("FNAM")).View(), "Ada");
    // Reading an absent tag must not add a field for it, so the count stays at 1.
    EXPECT_EQ(list.Count(), 1);
}

TEST(FieldList, ValuesAreCutTo255BytesNotWrapped)
{
    std::string text(300, 't');
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    FieldList list;
    list.SetString(FieldTag("LONG"), text);
    list.Set(FieldTag("BYTE"), bytes.data(), bytes.size());
    // 256 tells cutting from wrapping: a length kept modulo 256 would turn 256 into 0 and 300 into
    // 44, while the list must keep 255 bytes in both cases.
    list.Set(FieldTag("EXAC"), bytes.data(), 256);
    EXPECT_EQ(list.GetString(FieldTag("LONG")), std::string(255, 't'));
    EXPECT_EQ(list.GetString(FieldTag("BYTE")), std::string(255, 't'));
    EXPECT_EQ(list.GetString(FieldTag("EXAC")), std::string(255, 't'));

    // The same cut when the long value replaces an existing one.
    list.SetString(FieldTag("LONG"), "short");
    list.SetString(FieldTag("LONG"), text);
    EXPECT_EQ(list.Get(FieldTag("LONG")).Length(), 255u);
}

TEST(FieldList, SetPascalCopiesTheValue)
{
    FieldList list;
    PimStr255 value("Oslo");
    list.SetPascal(FieldTag("CITY"), value);
    value.AppendText(" East");
    EXPECT_EQ(list.GetString(FieldTag("CITY")), "Oslo");

    // A value taken from the list itself.
    list.SetPascal(FieldTag("TOWN"), list.Get(FieldTag("CITY")));
    // Here the value comes from the very field being set, so it must survive being written over
    // itself. The line before hands in a value the list owns while the list grows by one field.
    list.SetPascal(FieldTag("CITY"), list.Get(FieldTag("CITY")));
    EXPECT_EQ(Contents(list), (Entries { { "CITY", "Oslo" }, { "TOWN", "Oslo" } }));
}

TEST(FieldList, MergeKeepsExistingPositionsAndAppendsNewTagsInOrder)
{
    FieldList target = ListOf({ { "FNAM", "old" } });
    FieldList source = ListOf({ { "CITY", "Oslo" }, { "FNAM", "Ada" }, { "ZIPC", "0150" } });
    // FNAM is present, so it takes the source's value and stays first. CITY and ZIPC are new and
    // follow in source order, although CITY stands before FNAM in the source.
    target.Merge(&source);
    EXPECT_EQ(
        Contents(target), (Entries { { "FNAM", "Ada" }, { "CITY", "Oslo" }, { "ZIPC", "0150" } }));
    EXPECT_EQ(
        Contents(source), (Entries { { "CITY", "Oslo" }, { "FNAM", "Ada" }, { "ZIPC", "0150" } }));

    // Merged fields are copies, not shared with the source.
    source.SetString(FieldTag("CITY"), "Bergen");
    // Removes the source's fields altogether, so a target that still relied on them could not give
    // Oslo below.
    source.Clear();
    EXPECT_EQ(target.GetString(FieldTag("CITY")), "Oslo");
}

TEST(FieldList, MergeOfNothingOrItselfChangesNothing)
{
    Entries entries { { "FNAM", "Ada" }, { "CITY", "Oslo" } };
    FieldList list = ListOf(entries);
    list.Merge(nullptr);
    EXPECT_EQ(Contents(list), entries);
    // With the list as its own source, each tag is already present, so nothing may be appended,
    // moved or lost.
    list.Merge(&list);
    EXPECT_EQ(Contents(list), entries);
    FieldList empty;
    list.Merge(&empty);
    EXPECT_EQ(Contents(list), entries);
}

TEST(FieldList, ClearDeletesEveryField)
{
    FieldList list = ListOf({ { "FNAM", "Ada" }, { "CITY", "Oslo" } });
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find(FieldTag("FNAM")), nullptr);
    list.SetString(FieldTag("CITY"), "Bergen");
    EXPECT_EQ(Contents(list), (Entries { { "CITY", "Bergen" } }));
}

TEST(FieldList, CopiesAreDeepAndMovesTakeTheFields)
{
    FieldList original = ListOf({ { "FNAM", "Ada" }, { "CITY", "Oslo" } });
    FieldList copy(original);
    // Holds a field beforehand so that the assignment has something to replace; JUNK must be gone
    // afterwards.
    FieldList assigned = ListOf({ { "JUNK", "x" } });
    assigned = original;

    original.SetString(FieldTag("FNAM"), "Grace");
    // One changed value and one added field: a copy sharing either the fields or the list itself
    // would no longer match before.
    original.SetString(FieldTag("ZIPC"), "0150");
    Entries before { { "FNAM", "Ada" }, { "CITY", "Oslo" } };
    EXPECT_EQ(Contents(copy), before);
    EXPECT_EQ(Contents(assigned), before);
    EXPECT_NE(&copy.At(0), &original.At(0));

    // The checks stop at the list that was moved to; nothing is expected of copy after this line.
    FieldList moved(std::move(copy));
    EXPECT_EQ(Contents(moved), before);
}

} // namespace

/*
 * Checks the script's named lists, string tables and fonts, and the pointer list class. Most tests
 * parse a short text through a stream and compare the result, while two use shipped data: the day
 * list and the string resources. String tables and fonts sit in managers shared by the whole
 * program. The table tests therefore clear theirs before and after, and the font tests rely on
 * returned pointers or on names of their own.
 */
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "script/NimFont.h"
#include "script/NimList.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"

#include "support/ShippedScript.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ShippedScript;

using Items = std::vector<std::string>;

NimStringList ParseList(const std::string& text)
{
    NimStrStream in { std::string_view(text) };
    return NimStringList(in);
}

TEST(NamedList, ItemsEndAtAMarkerInTheFirstColumnOnly)
{
    // The rest of the name's line is dropped, and so are the blank line and the carriage return. A
    // lone underscore gives an empty item, which a blank line cannot do, and \x41 is decoded to
    // "A". Only a ">" in the first column ends the list, so " >indented" and "->Sub" remain items.
    NimStringList list = ParseList("Things ignored rest of line\n"
                                   "one\n"
                                   "\n"
                                   " >indented\n"
                                   "\t>tabbed\r\n"
                                   "_\n"
                                   "\\x41\n"
                                   "->Sub\n"
                                   ">END\n");
    EXPECT_EQ(list.GetName(), "Things");
    EXPECT_EQ(list.Items(), (Items { "one", " >indented", "\t>tabbed", "", "A", "->Sub" }));
}

TEST(NamedList, ShippedDayListHasThirtyTwoItemsWithItsColumnMark)
{
    std::string script = ShippedScript("intl");
    std::size_t at = script.find("\n>LIST Day");
    ASSERT_NE(at, std::string::npos);
    // The seven characters skipped are the line end, ">LIST" and the blank, so the stream starts
    // at the list's name. The view points into script, which has to outlive it.
    NimStrStream in { std::string_view(script).substr(at + 7) };
    NimStringList day(in);
    EXPECT_EQ(day.GetName(), "Day");
    ASSERT_EQ(day.Count(), 32);
    // The empty first item makes the index equal to the day number. Item 17 carries the column
    // mark in front of its text.
    EXPECT_EQ(day.At(0), "");
    EXPECT_EQ(day.At(1), "1");
    EXPECT_EQ(day.At(17), "-|17");
    EXPECT_EQ(day.At(31), "31");
}

TEST(NamedList, ListAtTheEndOfTheScriptEndsWithIt)
{
    NimStringList list = ParseList("Last\nalpha\nbeta");
    EXPECT_EQ(list.Items(), (Items { "alpha", "beta" }));
}

class StringTableTest : public ::testing::Test {
protected:
    // Tables left by an earlier test would win over the ones defined here, since the first English
    // table of a tag is the one used. The recorder collects message boxes so that a test can count
    // them.
    void SetUp() override
    {
        ClearStringTables();
        platform::MessageBox::InstallRecorder();
        platform::MessageBox::ClearShown();
    }
    void TearDown() override
    {
        ClearStringTables();
        platform::MessageBox::RemoveRecorder();
    }

    static void Define(const std::string& text)
    {
        NimStrStream in { std::string_view(text) };
        DefineStringTable(in);
    }
};

TEST_F(StringTableTest, TextKeepsItsLeadingSpaceAndTheLaterNumberWins)
{
    // The text starts right after the number, so its blank stays, while the carriage return is
    // dropped. Number 3 occurs twice and the second text replaces the first.
    Define("CNST ENGL\n7 Choose one\r\n3 first\n3 second\n8\n>END");
    EXPECT_EQ(LookupString("default", 7, "CNST"), " Choose one");
    EXPECT_EQ(LookupString("default", 3, "CNST"), " second");
    EXPECT_EQ(LookupString("default", 8, "CNST"), "default"); // an empty text is not kept
    EXPECT_EQ(LookupString("default", 7, "RGWN"), "default");
}

TEST_F(StringTableTest, OnlyTheFirstEnglishTableOfATagIsUsed)
{
    Define("PRVW FREN\n1 Bonjour\n>");
    EXPECT_EQ(LookupString("Hello", 1, "PRVW"), "Hello");
    Define("PRVW ENGL\n1 Hi\n>");
    Define("PRVW ENGL\n1 Later\n2 Two\n>");
    EXPECT_EQ(LookupString("Hello", 1, "PRVW"), " Hi");
    // The default has no leading blank, whereas the text in the later table would come back as "
    // Two". The result therefore proves that the later table was not searched.
    EXPECT_EQ(LookupString("Two", 2, "PRVW"), "Two");
    // The French table and the second English one are kept and counted, though lookups pass over
    // them.
    EXPECT_EQ(StringTableMgr::Instance().Count(), 3);
}

TEST_F(StringTableTest, LineWithoutANumberEndsTheTableAndFailsTheStream)
{
    std::string text = "STAT ENGL\n1 one\n\n>CMNT next\n";
    NimStrStream in { std::string_view(text) };
    DefineStringTable(in);
    EXPECT_EQ(LookupString("x", 1, "STAT"), " one");
    // The blank line is fine; the ">" where a number belongs is not.
    EXPECT_TRUE(in.fail());
}

TEST_F(StringTableTest, GetCStringIndPicksALineAndReportsAMissingResource)
{
    EXPECT_EQ(GetCStringInd(9001, 1), "first line");
    EXPECT_EQ(GetCStringInd(9001, 2), "second line");
    EXPECT_EQ(GetCStringInd(9001, 5), "third line");
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());

    // A missing resource gives an empty text and one message box, but an index of 5 above gave a
    // line and no box.
    EXPECT_EQ(GetCStringInd(9999, 2), "");
    ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(platform::MessageBox::ShownBoxes()[0].text, "GetCStringInd is missing resources");
    EXPECT_EQ(platform::MessageBox::ShownBoxes()[0].caption, "uh-oh");
}

TEST(Fonts, SizeKeepsItsPixelHeightOnAnyScreen)
{
    struct Case {
        int dpi;
        int tenths;
    };
    testsupport::FixedDpi screen(96);
    // Nine points at 96 dpi are 12 pixels. To stay at 12 pixels the size shrinks as the dpi grows:
    // 90 * 96 / 120 = 72 tenths and 90 * 96 / 144 = 60 tenths.
    for (Case c : { Case { 96, 90 }, Case { 120, 72 }, Case { 144, 60 } }) {
        screen.Set(c.dpi);
        NimStrStream in { std::string_view("Big Arial_Black 9 CC") };
        // The pointer from Define is needed here. FindFont would return the first "Big" in each
        // round, with the size worked out for 96 dpi.
        NimFont* font = NimFontMgr::Instance().Define(in);
        EXPECT_EQ(font->Face(), "Arial Black");
        EXPECT_EQ(font->PointSizeTenths(), c.tenths) << c.dpi;
        EXPECT_EQ(font->FirstStyle(), 'C');
        EXPECT_EQ(font->SecondStyle(), 'C');
    }
}

TEST(Fonts, FindFontFindsTheFirstDefinitionOfAName)
{
    NimStrStream a { std::string_view("Twice Arial 9 LC") };
    NimStrStream b { std::string_view("Twice Courier 10 RC") };
    NimFont* first = NimFontMgr::Instance().Define(a);
    NimFont* second = NimFontMgr::Instance().Define(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(NimFontMgr::Instance().FindFont("Twice"), first);
    EXPECT_EQ(NimFontMgr::Instance().FindFont("twice"), nullptr);
}

TEST(PointerList, GrowsByFourAndKeepsOrder)
{
    int a = 1, b = 2, c = 3;
    NimList<int> list;
    list.Append(&a);
    EXPECT_EQ(list.Capacity(), 4);
    // Index 5 makes the count 6, which no longer fits in 4, so the capacity takes one more step of
    // four to 8.
    list.SetAt(5, &c); // the gap is filled with null items
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list.At(3), nullptr);
    list.SetAt(1, &b);
    // Removes the null items at 2, 3 and 4, and c moves down from index 5 to 2.
    EXPECT_EQ(list.RemoveAt(2, 3), 3);
    EXPECT_EQ(list.At(0), &a);
    EXPECT_EQ(list.At(1), &b);
    EXPECT_EQ(list.At(2), &c);
    EXPECT_EQ(list.At(7), nullptr);
    int* out = &a;
    list.GetAt(-1, &out);
    EXPECT_EQ(out, &a);
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_EQ(list.Count(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    // Emptying the list keeps its storage.
    EXPECT_EQ(list.Capacity(), 8);
}

} // namespace

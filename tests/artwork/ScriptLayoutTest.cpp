/*
 * Parses small made-up scripts with ScriptLayout::Read and checks the elements that come out. The
 * fixture reads kTwoPages afresh for each of its tests and keeps the element indexes of the two
 * pages; On then fetches an element by page and tag. The last test stands outside the fixture
 * because it reads a script that breaks off on a bad line. Expected places, flags and constraints
 * depend on the order of the script's lines, so text and numbers must change together.
 */
#include "artwork/ScriptLayout.h"

#include <gtest/gtest.h>

namespace {

using artwork::ElementKind;
using artwork::LayoutElement;
using artwork::ScriptLayout;

// LNAM must follow FNAM, since its -10 +5 means 100 - 10 and 200 + 5. The toggle between GROUP and
// INSD shows that toggles leave the previous rectangle alone. FNAM stands on both pages, so a
// lookup that ignored the page would be noticed.
const char* const kTwoPages = ">WIND HOLD 0 0 640 460 0 Title\n"
                              ">CONSTRAINT NEED 1 0 10\n"
                              ">PAGE -ONE 0 0 640 460 0 One\n"
                              ">GRAPHIC -PIC 0 0 0 ONEPIC\n"
                              ">EDIT FNAM 100 200 50 15 _\n"
                              ">EDIT LNAM -10 +5 +99 -1 _\n"
                              ">GROUP GRUP 300 100 200 100 1 0\n"
                              ">TOGGLEBUTTON TOGL 10 20 11 11 2 0 0 YEL A\n"
                              ">EDIT INSD +5 +5 +0 20 _\n"
                              ">ENDGROUP\n"
                              ">DEFAULTFLAG 0x2000\n"
                              ">EDIT FLAT 0 300 10 10 _\n"
                              ">DEFAULTFLAG 0\n"
                              ">PAGE -TWO 0 0 640 460 0 Two\n"
                              ">GRAPHIC -PIC 0 0 0 TWOPIC\n"
                              ">EDIT FNAM 1 1 1 1 _\n"
                              ">SETCONSTRAINT FNAM NEED\n"
                              ">SETCONSTRAINT LNAM NONE\n"
                              ">END\n";

class ScriptLayoutTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use one and two as
    // element indexes without checking them.
    void SetUp() override
    {
        layout = ScriptLayout::Read(kTwoPages);
        ASSERT_EQ(layout.pages.size(), 2u);
        one = layout.pages[0];
        two = layout.pages[1];
    }

    // Returns a reference into layout. A missing tag records a failure and yields a static blank
    // element, so the remaining checks still run instead of dereferencing null.
    const LayoutElement& On(int page, const char* tag)
    {
        const LayoutElement* e = layout.FindOnPage(page, tag);
        EXPECT_NE(e, nullptr) << tag;
        static const LayoutElement none;
        return e ? *e : none;
    }

    ScriptLayout layout;
    int one = -1;
    int two = -1;
};

TEST_F(ScriptLayoutTest, ReadsTheWholeScript)
{
    EXPECT_TRUE(layout.readToEnd);
    EXPECT_FALSE(layout.failed);
    EXPECT_EQ(layout.windowCount, 1);
    EXPECT_EQ(layout.PageShowing("TWOPIC"), two);
    EXPECT_EQ(layout.PageShowing("NOPIC"), -1);
}

TEST_F(ScriptLayoutTest, PlacesFollowRelativeFormsAndTheGroupOrigin)
{
    EXPECT_EQ(On(one, "FNAM").rect, QRect(100, 200, 50, 15));
    // Relative left and top add to the previous rectangle; relative sizes repeat it.
    EXPECT_EQ(On(one, "LNAM").rect, QRect(90, 205, 50, 15));
    // Toggle rectangles are plain and are in the group's coordinates.
    EXPECT_EQ(On(one, "TOGL").rect, QRect(310, 120, 11, 11));
    // The previous rectangle is the group's own, read in the page's coordinates, so a
    // relative member lands 300 further right than it may look.
    EXPECT_EQ(On(one, "INSD").rect, QRect(605, 205, 200, 20));
    EXPECT_EQ(layout.elements[std::size_t(On(one, "INSD").parent)].tag, "GRUP");
}

TEST_F(ScriptLayoutTest, EditsTakeTheDefaultFlagsAndOnlyTheFirstStartsATabGroup)
{
    EXPECT_TRUE(On(one, "FNAM").groupStart);
    EXPECT_FALSE(On(one, "LNAM").groupStart);
    EXPECT_EQ(On(one, "FLAT").flags, 0x2000u);
    EXPECT_EQ(On(one, "FNAM").flags, 0u);
    EXPECT_TRUE(On(two, "FNAM").groupStart);
    EXPECT_EQ(On(two, "FNAM").flags, 0u);
}

TEST_F(ScriptLayoutTest, ConstraintsReachTheCurrentPageAndTheFirstInTheWindow)
{
    EXPECT_EQ(On(two, "FNAM").constraint, "NEED");
    EXPECT_EQ(On(one, "FNAM").constraint, "NEED");
    EXPECT_TRUE(layout.IsRequired(On(two, "FNAM")));
    // Page two has no LNAM, so the SETCONSTRAINT there can only reach the one on page one; NONE
    // leaves its constraint empty.
    EXPECT_EQ(On(one, "LNAM").constraint, "");
    EXPECT_FALSE(layout.IsRequired(On(one, "LNAM")));
}

TEST_F(ScriptLayoutTest, FindsOnlyOnTheGivenPage)
{
    EXPECT_EQ(layout.FindOnPage(two, "LNAM"), nullptr);
    EXPECT_EQ(&On(one, "-ONE"), &layout.elements[std::size_t(one)]);
    for (const LayoutElement* e : layout.OnPage(two))
        EXPECT_EQ(e->page, two);
}

TEST(ScriptLayout, ReportsAScriptThatStopsEarly)
{
    const ScriptLayout broken = ScriptLayout::Read(">WIND HOLD 0 0 640 460 0 T\n"
                                                   ">PAGE -ONE 0 0 640 460 0 One\n"
                                                   ">EDIT FNAM 1 x 3 4\n"
                                                   ">PAGE -TWO 0 0 640 460 0 Two\n"
                                                   ">END\n");
    // With x in place of a number, reading stops at the EDIT line: -ONE is already recorded, -TWO
    // is not reached.
    EXPECT_TRUE(broken.failed);
    EXPECT_FALSE(broken.readToEnd);
    EXPECT_EQ(broken.pages.size(), 1u);
}

} // namespace

/*
 * Plans a picture against a small page script and checks where labels land, which fields get a
 * frame and what is refused. Each test adds its own lines to a shared style and a picture called
 * ONE, which the script's page shows; the planner then combines that description with the controls
 * read from the script. A refusal is an empty result with the reasons in the error list.
 */
#include "artwork/PicturePlanner.h"

#include "artwork/ArtDescription.h"
#include "artwork/ScriptLayout.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using artwork::ArtDescription;
using artwork::PicturePlan;
using artwork::PicturePlanner;
using artwork::PlannedText;
using artwork::ScriptLayout;

// Gives every text role used here a font except "heading", which one of the fault cases relies on.
const char* const kStyle = "brand \"Verimont Software\" \"Ledgerline 5.5\"\n"
                           "mark \" *\"\n"
                           "colour body #3B4B59\n"
                           "font title 20 bold DejaVu Sans\n"
                           "font guide 12 normal DejaVu Sans\n"
                           "font brand-vendor 11 bold DejaVu Sans\n"
                           "font brand-product 11 normal DejaVu Sans\n"
                           "font label 12 normal DejaVu Sans\n"
                           "font body 12 normal DejaVu Sans\n";

// The default flag applies to the elements after it until it is set again, so only LNAM is read
// under 0x2000. AWAY starts at x 700, beyond the page's 640.
const char* const kScript = ">WIND HOLD 0 0 640 460 0 T\n"
                            ">CONSTRAINT NEED 1 0 10\n"
                            ">PAGE -ONE 0 0 640 460 0 One\n"
                            ">GRAPHIC -PIC 0 0 0 ONE\n"
                            ">HOVERBUTTON -CBT 558 405 66 46 1 2001 CONT\n"
                            ">EDIT FNAM 200 100 100 20 _\n"
                            ">DEFAULTFLAG 0x2000\n"
                            ">EDIT LNAM 200 140 100 20 _\n"
                            ">DEFAULTFLAG 0\n"
                            ">TOGGLEBUTTON TOGL 200 180 11 11 2 0 0 YEL A\n"
                            ">EDIT NEXT 330 180 100 20 _\n"
                            ">EDIT AWAY 700 10 50 20 _\n"
                            ">SETCONSTRAINT LNAM NEED\n"
                            ">END\n";

class PicturePlannerTest : public ::testing::Test {
protected:
    std::optional<PicturePlan> Plan(const QString& picture)
    {
        // Cleared on each call, so a test that plans in a loop sees only the latest reasons.
        errors.clear();
        ArtDescription d;
        const bool parsed = d.Parse(
            QString(kStyle) + "picture ONE\n    title \"One\"\n" + picture, "t", QDir::temp());
        // A parse error also gives an empty result, but fails the test here, so it cannot pass for
        // a refusal by the planner.
        EXPECT_TRUE(parsed) << d.Errors().join('\n').toStdString();
        if (!parsed)
            return std::nullopt;
        const ScriptLayout layout = ScriptLayout::Read(kScript);
        return PicturePlanner(d).Plan(d.Pictures().front(), layout, errors);
    }

    const PlannedText* Find(const PicturePlan& plan, const QString& text)
    {
        // The pointer leads into the plan, so the plan must outlive it. Callers stop on null
        // before using it.
        for (const PlannedText& t : plan.texts) {
            if (t.text == text)
                return &t;
        }
        ADD_FAILURE() << "no text " << text.toStdString();
        return nullptr;
    }

    QStringList errors;
};

TEST_F(PicturePlannerTest, LabelsStandBesideTheirControlsAndRequiredOnesCarryTheMark)
{
    const auto plan = Plan("    label FNAM left \"First\"\n"
                           "    label TOGL right \"Ticked\"\n"
                           "    label FNAM above \"Over\"\n"
                           "    label LNAM left \"Last\"\n");
    ASSERT_TRUE(plan) << errors.join('\n').toStdString();

    const PlannedText* left = Find(*plan, "First");
    ASSERT_NE(left, nullptr);
    // FNAM starts at x 200 and the gap is 8. QRect::right() is the last pixel inside, hence the
    // further 1: 191.
    EXPECT_EQ(left->box.right(), 200 - 8 - 1);
    // The field's middle is 100 + 20 / 2; one pixel is allowed for rounding.
    EXPECT_LE(std::abs(left->box.center().y() - 110), 1);
    EXPECT_TRUE(left->alignment & Qt::AlignRight);

    const PlannedText* right = Find(*plan, "Ticked");
    ASSERT_NE(right, nullptr);
    // TOGL ends at 200 + 11 = 211 and the gap on this side is 6, so the text starts at 217.
    EXPECT_EQ(right->box.left(), 211 + 6);
    EXPECT_LE(std::abs(right->box.center().y() - 185), 1);

    const PlannedText* above = Find(*plan, "Over");
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->box.left(), 200);
    // The field's top is 100 and the gap 3, so the last row of the text is 96.
    EXPECT_EQ(above->box.bottom(), 100 - 3 - 1);

    // LNAM's constraint requires it.
    EXPECT_NE(Find(*plan, "Last *"), nullptr);
}

TEST_F(PicturePlannerTest, OnlyEditsWithoutTheirOwnBorderGetAFrame)
{
    const auto plan = Plan("");
    ASSERT_TRUE(plan) << errors.join('\n').toStdString();
    ASSERT_EQ(plan->fieldFrames.size(), 1u);
    // LNAM's box, 200, 140, 100 by 20, grown by one pixel on every side.
    EXPECT_EQ(plan->fieldFrames[0], QRect(199, 139, 102, 22));
    // The control off the page is no obstacle; the hover button in the bar is.
    EXPECT_EQ(plan->controls.size(), 5u);
}

struct PlanFault {
    const char* picture;
    const char* says;
};

// Each picture breaks one rule. The long label, for instance, starts at x 217 and has 113 pixels
// before NEXT begins at 330, on the same rows.
const PlanFault kPlanFaults[] = {
    { "    label MISS left \"Nobody\"\n", "no control MISS" },
    { "    label AWAY left \"Gone\"\n", "off the page" },
    // From TOGL's right edge the text runs into NEXT.
    { "    label TOGL right \"A label far too long to stop\"\n", "falls on a control" },
    { "    label FNAM left \"First\"\n    text body 150 104 30 20 \"Here\"\n", "runs into" },
    { "    text body 24 300 200 16 \"Too many words for so small a box to hold\"\n",
        "does not fit" },
    { "    text body 540 400 90 20 \"Bar\"\n", "outside the page's content" },
    { "    text heading 24 300 200 20 \"Styled\"\n", "no font and colour" },
};

TEST_F(PicturePlannerTest, RefusesWhatWouldLookWrongOrNotMatchTheScript)
{
    for (const PlanFault& fault : kPlanFaults) {
        SCOPED_TRACE(fault.picture);
        EXPECT_FALSE(Plan(fault.picture));
        ASSERT_FALSE(errors.isEmpty());
        // The reasons are joined, so the expected one may stand anywhere among them.
        EXPECT_TRUE(errors.join('\n').contains(fault.says)) << errors.join('\n').toStdString();
    }
}

TEST(PicturePlanner, RefusesAPictureNoPageShows)
{
    ArtDescription d;
    ASSERT_TRUE(d.Parse(QString(kStyle) + "picture LOST\n    title \"Lost\"\n", "t", QDir::temp()));
    QStringList errors;
    // The script's only GRAPHIC names ONE, so LOST has no page to take its controls from, and that
    // must be the single error.
    EXPECT_FALSE(PicturePlanner(d).Plan(d.Pictures().front(), ScriptLayout::Read(kScript), errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("no page of the script shows")) << errors[0].toStdString();
}

} // namespace

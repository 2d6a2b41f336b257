/*
 * Builds pages and basic windows from script lines and checks what they take from the line, where
 * they leave the stream, and where they join the element and widget trees. A line is read into an
 * ElementLine, which the constructor uses together with the parent. Titles get the closest look,
 * because a page that reads too far would swallow the keyword that follows it. The last tests draw
 * elements into images.
 */
#include "elements/MethodPage.h"
#include "elements/ModemPage.h"
#include "elements/NimBasicWindow.h"
#include "elements/NimRegPage.h"

#include "ElementFixtures.h"
#include "script/NimStrStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>

namespace {

using namespace elementtest;

struct TitleCase {
    const char* name;
    const char* line;
    const char* windowText;
    // GoogleTest uses this to print a parameter by its name and not as raw bytes.
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
};

class PageTitleTest : public ::testing::TestWithParam<TitleCase> { };

TEST_P(PageTitleTest, TitleBecomesTheWindowTextUnlessItBeginsWithUnderscore)
{
    const TitleCase& c = GetParam();
    // The ">NEXT" after the line feed shows whether reading the title stopped at the end of its
    // line.
    std::string text = std::string("-PG1 0 0 640 460 0 ") + c.line + "\n>NEXT";
    std::string next;
    ElementLine line = LineOf(Keyword::Page, text, &next);
    auto window = std::make_unique<TestWindow>();
    auto* page = new NimRegPage(line, window.get());

    EXPECT_EQ(page->GetText(), c.windowText);
    EXPECT_EQ(next, ">NEXT");
}

// The names become part of the test names, so they must be unique and made of letters and digits
// only. The cases show that a carriage return is dropped, and that only an underscore in first
// place empties the title.
INSTANTIATE_TEST_SUITE_P(Cases, PageTitleTest,
    ::testing::Values(TitleCase { "Plain", "Personal details", "Personal details" },
        TitleCase { "CarriageReturn", "Welcome\r", "Welcome" },
        TitleCase { "UnderscoreAlone", "_", "" }, TitleCase { "UnderscoreFirst", "_x", "" },
        TitleCase { "UnderscoreLater", "Step_2", "Step_2" },
        TitleCase { "AnsiBytes", "Caf\xE9", "Caf\xE9" }),
    [](const auto& info) { return std::string(info.param.name); });

// A page line without a title ends at its line feed: the next keyword line stays the next
// keyword, whatever kind of page reads it.
TEST(NimRegPage, NoTitleLeavesTheNextLineAlone)
{
    using Make = NimRegPage* (*)(const ElementLine&, NimWind*);
    // Lambdas without captures convert to the plain function pointer type, so one loop can build
    // each kind of page.
    const Make kinds[] = {
        [](const ElementLine& line, NimWind* parent) { return new NimRegPage(line, parent); },
        [](const ElementLine& line, NimWind* parent) -> NimRegPage* {
            // The return type has to be spelled out: a lambda returning MethodPage* would not
            // convert to the pointer type Make.
            return new MethodPage(line, parent);
        },
        [](const ElementLine& line, NimWind* parent) -> NimRegPage* {
            return new ModemPage(line, parent);
        },
    };
    for (Make make : kinds) {
        // The last number is followed by a bare line feed, by blanks, or by a carriage return;
        // none of these may count as a title.
        for (const char* ending : { "0\n", "0 \t\n", "0\r\n" }) {
            SCOPED_TRACE(testing::PrintToString(ending));
            std::string text
                = std::string("-P0 0 0 640 460 ") + ending + ">GRAPHIC -PIC 0 0 0 WELC\n";
            std::string next;
            ElementLine line = LineOf(Keyword::Page, text, &next);
            auto window = std::make_unique<TestWindow>();
            NimRegPage* page = make(line, window.get());
            EXPECT_EQ(page->GetText(), "");
            // Had the page looked for a title past the line feed, this keyword would have been
            // taken as its text.
            EXPECT_EQ(next, ">GRAPHIC");
        }
    }
}

TEST(NimRegPage, LongTitlesAreCutTo255)
{
    // 300 characters are 45 more than the page keeps.
    std::string title(300, 'T');
    auto window = std::make_unique<TestWindow>();
    auto* page = MakeElement<NimRegPage>("-PG1 0 0 640 460 0 " + title, window.get());
    EXPECT_EQ(page->GetText(), title.substr(0, 255));
}

TEST(NimRegPage, ReadsItsPlaceAndJoinsTheWindow)
{
    auto window = std::make_unique<TestWindow>();
    auto* page = MakeElement<NimRegPage>("-PG2 8 6 600 400 17 Survey\n", window.get());

    EXPECT_EQ(page->GetTag().ToString(), "-PG2");
    // The line gives left, top, width and height, so the numbers go into QRect as they stand.
    EXPECT_EQ(page->geometry(), QRect(8, 6, 600, 400));
    EXPECT_EQ(page->parentWidget(), window.get());
    // The page sits inside the window and is not a top-level window of its own.
    EXPECT_FALSE(page->isWindow());
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->GetParent(), window.get());
    ASSERT_EQ(window->CountChildren(), 1);
    EXPECT_EQ(window->GetChildren().At(0), page);
    EXPECT_TRUE(page->IsFirstVisit());
}

TEST(NimRegPage, WithoutAParentWindowThePageHasNoQtParent)
{
    // The holder has no widget to pass on as a Qt parent, yet it still owns the page as an element
    // and destroys it.
    auto holder = std::make_unique<BareControl>();
    auto* page = MakeElement<NimRegPage>("-PG1 0 0 640 460 0 Welcome\n", holder.get());
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_EQ(holder->FindByTag(FieldTag(std::string_view("-PG1"))), page);
}

TEST(NimRegPage, RulesAreCopiedAndKeptInOrder)
{
    auto window = std::make_unique<TestWindow>();
    auto* page = MakeElement<NimRegPage>("-PG1 0 0 640 460 0 Welcome\n", window.get());
    std::string rule = "NXTC rbtc 2 1";
    page->AddRule(rule);
    // The page must hold its own copy, since the caller is free to reuse the string.
    rule = "changed";
    page->AddRule("NXTC rbtp 3 4");
    EXPECT_EQ(page->GetRules(), (std::vector<std::string> { "NXTC rbtc 2 1", "NXTC rbtp 3 4" }));

    page->SetFirstVisit(false);
    EXPECT_FALSE(page->IsFirstVisit());
}

TEST(NimBasicWindow, ReadsTagRectangleAndControlIdentifier)
{
    // One reader handles both lines, the page's first. The group's fourth number, -320, comes out
    // as a height of 460, the height given in the page line.
    LineReader reader;
    std::string pageText = "-PG1 0 0 640 460 0 Welcome\n";
    NimStrStream pageIn(pageText);
    auto window = std::make_unique<TestWindow>();
    auto* page = new NimRegPage(reader.Read(Keyword::Page, pageIn), window.get());

    std::string text = "FNDS 98 +368 300 -320 3329 257";
    NimStrStream in(text);
    auto* group = new NimBasicWindow(reader.Read(Keyword::HorizRule, in), page);
    EXPECT_EQ(group->GetTag().ToString(), "FNDS");
    EXPECT_EQ(group->geometry(), QRect(98, 368, 300, 460));
    EXPECT_EQ(group->GetControlID(), 3329);
    EXPECT_EQ(group->parentWidget(), page);
    EXPECT_EQ(group->GetParent(), page);
    std::int32_t rest = 0;
    // The constructor stops after the control identifier, so the number behind it is still there
    // for the next read.
    ReadInt(in, rest);
    EXPECT_EQ(rest, 257);
}

TEST(NimBasicWindow, AddBorderDrawsAThinFrame)
{
    auto window = std::make_unique<TestWindow>();
    auto* group = MakeElement<NimBasicWindow>("MULT 0 0 40 30 5", window.get());
    // Without a filled background in a known palette, the comparison of pixel colours would depend
    // on what lies behind the group.
    group->setAutoFillBackground(true);
    group->setPalette(QPalette(Qt::white));

    QImage before = group->grab().toImage();
    group->AddBorder();
    QImage after = group->grab().toImage();
    QColor frame = group->palette().color(QPalette::WindowText);
    // The corner did not have the frame's colour before, so the match afterwards is due to
    // AddBorder.
    EXPECT_NE(before.pixelColor(0, 0), frame);
    EXPECT_EQ(after.pixelColor(0, 0), frame);
    // The corner is taken from the image's own size, which also holds if the grab is scaled by the
    // screen's pixel ratio.
    EXPECT_EQ(after.pixelColor(after.width() - 1, after.height() - 1), frame);
    // A point in the middle of the 40 by 30 group stays as it was: the frame does not fill the
    // inside.
    EXPECT_EQ(after.pixelColor(20, 15), before.pixelColor(20, 15));
}

TEST(NimRegPage, RendersWithItsElements)
{
    auto window = std::make_unique<TestWindow>();
    auto* page = MakeElement<NimRegPage>("-PG1 0 0 640 460 0 Personal details\n", window.get());
    auto* caption = new TestLabel(page, "-CAP", "First name");
    // SetBounds takes right and bottom edges, whereas the script line of the group below gives
    // width and height.
    caption->SetBounds({ 40, 40, 160, 60 });
    auto* edit = new TestEdit(page, "FNAM", "Johanna");
    edit->SetBounds({ 170, 40, 400, 62 });
    auto* group = MakeElement<NimBasicWindow>("FNDS 40 80 300 60 3329", page);
    group->AddBorder();
    auto* personal = new TestButton(group, "rbtp", 11, "Personal");
    // These bounds are relative to the group, the button's parent, and not to the page.
    personal->SetBounds({ 10, 15, 130, 45 });
    auto* next = new TestButton(page, "-NXT", 2001, "Next");
    next->SetBounds({ 520, 400, 620, 430 });
    window->show();

    QImage image = page->grab().toImage();
    ASSERT_EQ(image.size(), QSize(640, 460));
    // The image is written next to the test program for looking at; only its size and the saving
    // are tested, not its content.
    QString path = QDir(QCoreApplication::applicationDirPath()).filePath("elements_page.png");
    EXPECT_TRUE(image.save(path));
}

} // namespace

/*
 * Checks the page elements that a user reads but does not edit: captions, value captions, data
 * holders, group boxes and horizontal rules. The tests build an element from one line of script
 * text through Make and then ask it for its text, place, value and drawing. Each of the three text
 * suites has its own table of TextCase rows, because the elements differ in what they trim,
 * unescape and take for empty. The word that follows the arguments is read back in those suites,
 * which shows that an element consumes its own line and no more. Tests that expect or rule out a
 * message install the message box recorder and remove it at their end, since it is shared by the
 * whole program.
 */
#include "elements/Constraint.h"
#include "elements/NimBox.h"
#include "elements/NimCaption.h"
#include "elements/NimDataHolder.h"
#include "elements/NimHorizRule.h"
#include "elements/NimValueCaption.h"

#include "ElementFixtures.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "script/NimFont.h"
#include "script/NimStrStream.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace elementtest;

/// An element of class Element read from its arguments; the word after them goes to next.
template <typename Element>
Element* Make(NimWind* parent, const std::string& arguments, std::string* next = nullptr)
{
    // The newline ends the element's text, so even an element that takes the rest of its line must
    // stop before >NEXT. The pointer is not owned by the test when a parent is given; with a null
    // parent the caller has to delete the element.
    return new Element(LineOf(KeywordOf<Element>::value, arguments + "\n>NEXT", next), parent);
}

// Each call defines the name CaptionFont again at size 20, so only the style letters and the
// colour differ between callers. The result refers to a font reached through the one NimFontMgr,
// and the caller does not free it.
const NimFont& FontWithStyle(const std::string& style, const FontColor& color = {})
{
    std::string text = "CaptionFont DejaVu_Sans 20 " + style;
    NimStrStream in(text);
    return *NimFontMgr::Instance().Define(in, color);
}

// One row for the caption, data holder and box suites: the arguments as the script has them and
// the text the element must give back.
struct TextCase {
    const char* name;
    const char* arguments;
    const char* text;
    // Failure messages then show the row's name instead of a dump of its pointers.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

// ---- Captions ----

class CaptionTextTest : public ::testing::TestWithParam<TextCase> { };

// Display text and value are the same thing for a caption, so both getters are held to one
// expected string.
TEST_P(CaptionTextTest, TheRestOfTheLineIsTrimmedAndUnescaped)
{
    const TextCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    std::string next;
    auto* caption = Make<NimCaption>(window.get(), c.arguments, &next);

    EXPECT_EQ(caption->GetText(), c.text);
    EXPECT_EQ(caption->GetValueText(), c.text);
    EXPECT_EQ(next, ">NEXT");
}

// The doubled backslash hands the script the four characters \xE9, which the caption must turn
// into the single byte E9. A lone underscore stays as text here, unlike in a data holder or a box.
INSTANTIATE_TEST_SUITE_P(Cases, CaptionTextTest,
    ::testing::Values(TextCase { "Plain", "-C01 10 20 200 30 Your name", "Your name" },
        TextCase { "TrailingBlanks", "-C01 10 20 200 30 Name  \r", "Name" },
        TextCase { "Escapes", "-C01 10 20 200 30 Caf\\xE9 \\x26 Bar", "Caf\xE9 & Bar" },
        TextCase { "UnderscoreIsText", "-C01 10 20 200 30 _", "_" },
        TextCase { "MarkupIsText", "-C01 10 20 200 30 <b>Bold</b>", "<b>Bold</b>" },
        TextCase { "NoText", "-C01 10 20 200 30", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NimCaption, IsALeftAlignedStaticTextInItsPlace)
{
    auto window = std::make_unique<TestWindow>();
    auto* caption = Make<NimCaption>(window.get(), "-C01 10 20 200 30 <i>Name</i>");

    EXPECT_EQ(caption->GetTag().ToString(), "-C01");
    EXPECT_EQ(caption->geometry(), QRect(10, 20, 200, 30));
    EXPECT_EQ(caption->GetControlID(), NimCaption::kControlId);
    EXPECT_EQ(caption->parentWidget(), window.get());
    EXPECT_EQ(caption->GetParent(), window.get());
    EXPECT_EQ(caption->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // With Qt's automatic format the <i> tags would be taken for rich text and vanish from the
    // screen, so the label has to be set to plain text.
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    EXPECT_EQ(caption->text(), "<i>Name</i>");
}

TEST(NimCaption, KeepsAtMost1023Characters)
{
    auto window = std::make_unique<TestWindow>();
    // 1100 characters are more than the limit, so the last 77 must be dropped.
    std::string text(1100, 'c');
    auto* caption = Make<NimCaption>(window.get(), "-C01 0 0 600 400 " + text);
    EXPECT_EQ(platform::ToAnsi(caption->text()), text.substr(0, 1023));
}

// The number a server gives: the caption's text, then the value, and nothing while there is none.
TEST(NimValueCaption, ShowsItsTextAndTheValueOnlyWhileThereIsOne)
{
    auto window = std::make_unique<TestWindow>();
    // isVisible is true only when the parent is on show too, so without this the checks below
    // would fail for a caption that is itself shown.
    window->show();
    std::string next;
    auto* caption
        = Make<NimValueCaption>(window.get(), "RGNO 24 240 592 18 Votre num\xE9ro :", &next);
    EXPECT_EQ(next, ">NEXT");
    EXPECT_EQ(caption->GetTag().ToString(), "RGNO");
    EXPECT_EQ(caption->geometry(), QRect(24, 240, 592, 18));
    EXPECT_FALSE(caption->isVisible());
    // The value is what a server set, not the caption's own text, which is already there at this
    // point.
    EXPECT_EQ(caption->GetValueText(), "");

    caption->SetValueText("100042");
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QString::fromUtf8("Votre num\u00e9ro : 100042"));
    EXPECT_EQ(caption->GetValueText(), "100042");
    // The argument is a buffer size that counts the end mark: 4 leaves room for three characters
    // of 100042.
    EXPECT_EQ(caption->GetValueText(4), "100");

    // A server's HIDE and SHOW act on it; SHOW of an empty one shows no bare text.
    caption->Show(false);
    EXPECT_FALSE(caption->isVisible());
    caption->Show(true);
    EXPECT_TRUE(caption->isVisible());
    caption->SetValueText("");
    EXPECT_FALSE(caption->isVisible());
    caption->Show(true);
    EXPECT_FALSE(caption->isVisible());

    // The record's limit holds whatever a server sends.
    caption->SetValueText(std::string(400, '7'));
    // The size asked for is well above 255, so it is the stored value that was cut and not this
    // reading of it.
    EXPECT_EQ(caption->GetValueText(1000), std::string(255, '7'));
}

struct AlignmentCase {
    const char* style;
    Qt::Alignment alignment;
};

// Only the first letter counts: CL is centred although an L follows, and LR is left although an R
// does. A letter that names no alignment, such as X, falls back to left.
TEST(NimCaption, TheFontsFirstStyleLetterAlignsIt)
{
    for (AlignmentCase c : { AlignmentCase { "LC", Qt::AlignLeft },
             AlignmentCase { "CL", Qt::AlignHCenter }, AlignmentCase { "RL", Qt::AlignRight },
             AlignmentCase { "LR", Qt::AlignLeft }, AlignmentCase { "X", Qt::AlignLeft } }) {
        SCOPED_TRACE(c.style);
        auto window = std::make_unique<TestWindow>();
        auto* caption = Make<NimCaption>(window.get(), "-C01 0 0 200 30 Text");
        caption->SetFont(FontWithStyle(c.style));
        EXPECT_EQ(caption->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
    }
}

// The components 0x1FF, 0 and 0x100 keep their low bytes 0xFF, 0 and 0, which is pure red. The
// style RC aligns the text to the right, so the ink should start in the right half.
TEST(NimCaption, IsDrawnOverThePageInTheFontsColour)
{
    // Only the low byte of each 16-bit component reaches the screen.
    const NimFont& font = FontWithStyle("RC", FontColor { 0x1FF, 0x00, 0x100 });

    auto window = std::make_unique<TestWindow>();
    // A blue page makes a caption that fills its own background show up, and blue is far enough
    // from red to tell ink from page.
    window->setAutoFillBackground(true);
    QPalette page = window->palette();
    page.setColor(QPalette::Window, QColor(0, 0, 255));
    window->setPalette(page);
    auto* caption = Make<NimCaption>(window.get(), "-C01 0 0 300 40 HH");
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    caption->SetFont(font);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));

    // The window is grabbed, not the caption alone, so that the page behind the letters is in the
    // picture.
    QImage shown = window->grab(caption->geometry()).toImage();
    int firstInk = shown.width();
    bool solidRed = false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            QColor pixel = shown.pixelColor(x, y);
            // Whatever is not exactly the page's blue counts as ink, including the blended edges
            // of the letters.
            if (pixel == QColor(0, 0, 255))
                continue;
            firstInk = std::min(firstInk, x);
            // One strongly red pixel is enough; the limits leave room for smoothing, which mixes
            // edge pixels with the blue.
            solidRed = solidRed || (pixel.red() > 0xC0 && pixel.blue() < 0x40);
        }
    }
    EXPECT_TRUE(solidRed);
    EXPECT_GT(firstInk, shown.width() / 2);
    // A spot near the bottom left corner, away from the letters, must still be page blue.
    EXPECT_EQ(shown.pixelColor(1, shown.height() - 2), QColor(0, 0, 255));
}

// ---- Data holders ----

class DataHolderTextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(DataHolderTextTest, TheValueIsTheRestOfTheLine)
{
    const TextCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    std::string next;
    auto* holder = Make<NimDataHolder>(window.get(), c.arguments, &next);

    EXPECT_EQ(holder->GetTag().ToString(), "COMP");
    EXPECT_EQ(holder->GetValueText(), c.text);
    EXPECT_EQ(next, ">NEXT");
}

// A data holder drops the carriage return and the blanks before its value but keeps trailing
// blanks and escapes as written. The underscore means empty only when it stands alone, so _x is
// kept whole.
INSTANTIATE_TEST_SUITE_P(Cases, DataHolderTextTest,
    ::testing::Values(TextCase { "Plain", "COMP Verimont Ltd\r", "Verimont Ltd" },
        TextCase { "UnderscoreAlone", "COMP _", "" },
        TextCase { "UnderscoreAloneWithReturn", "COMP _\r", "" },
        TextCase { "UnderscoreFirst", "COMP _x", "_x" },
        TextCase { "TrailingSpacesStay", "COMP   a b  ", "a b  " },
        TextCase { "EscapesStay", "COMP a\\x41", "a\\x41" }),
    [](const auto& info) { return std::string(info.param.name); });

// The element is found by its tag like the others but has no window and empty bounds. Its value
// comes from the script and a later SetValueText does not replace it.
TEST(NimDataHolder, HasNoWindowAndRefillsLeaveItsValue)
{
    auto window = std::make_unique<TestWindow>();
    auto* holder = Make<NimDataHolder>(window.get(), "PRID 0123456789");
    Constraint required("REQD", Constraint::kFlagRequired, 0, 0);
    holder->SetConstraint(&required);
    platform::MessageBox::InstallRecorder();
    // The list of shown boxes is shared, so boxes left by an earlier test would spoil the check
    // that none appeared.
    platform::MessageBox::ClearShown();

    holder->SetValueText("other");
    EXPECT_EQ(holder->GetValueText(), "0123456789");
    EXPECT_EQ(holder->GetValueText(5), "0123");
    // The leading zero does not make the number octal; it is read as decimal 123456789.
    EXPECT_EQ(holder->GetValueNumber(), 123456789);
    EXPECT_EQ(holder->Window(), nullptr);
    EXPECT_EQ(holder->GetBounds(), NimRect {});
    EXPECT_EQ(window->FindByTag(FieldTag(std::string_view("PRID"))), holder);
    EXPECT_TRUE(holder->Validate());
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());
    platform::MessageBox::RemoveRecorder();
}

TEST(NimDataHolder, KeepsAtMost255Characters)
{
    std::string value(300, 'v');
    // No window takes this element, so the unique_ptr has to.
    auto holder = std::unique_ptr<NimDataHolder>(Make<NimDataHolder>(nullptr, "COMP " + value));
    EXPECT_EQ(holder->GetValueText(), value.substr(0, 255));
}

// ---- Boxes ----

class BoxCaptionTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(BoxCaptionTest, TheCaptionIsTrimmedUnescapedAndEmptyAfterAnUnderscore)
{
    const TextCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    std::string next;
    auto* box = Make<NimBox>(window.get(), c.arguments, &next);

    EXPECT_EQ(platform::ToAnsi(box->title()), c.text);
    EXPECT_EQ(box->GetValueText(), c.text);
    EXPECT_EQ(next, ">NEXT");
}

// The escape takes exactly two hex digits: in A\x26B the B is text, which gives A&B. An underscore
// in first place empties the caption whatever follows it, so _Anything gives no title.
INSTANTIATE_TEST_SUITE_P(Cases, BoxCaptionTest,
    ::testing::Values(
        TextCase { "Plain", "-BX1 10 10 200 100 0 Shipping address", "Shipping address" },
        TextCase { "TrailingBlanks", "-BX1 10 10 200 100 0 Shipping  \r", "Shipping" },
        TextCase { "Escapes", "-BX1 10 10 200 100 0 A\\x26B", "A&B" },
        TextCase { "UnderscoreFirst", "-BX1 10 10 200 100 0 _Anything", "" },
        TextCase { "NoCaption", "-BX1 10 10 200 100 0", "" }),
    [](const auto& info) { return std::string(info.param.name); });

// The title serves as the box's value, so emptying it makes a required constraint fail with one
// message. The flags may be written in hexadecimal in the script.
TEST(NimBox, IsAGroupBoxWhoseCaptionIsItsValue)
{
    auto window = std::make_unique<TestWindow>();
    auto* box = Make<NimBox>(window.get(), "-BX1 10 20 200 100 0x2000 Address");

    EXPECT_EQ(box->geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(box->GetControlID(), NimBox::kControlId);
    EXPECT_EQ(NimBox::kControlId, 9876);
    EXPECT_EQ(box->GetFlags(), 0x2000u);
    EXPECT_EQ(window->FindByText("Address"), box);
    EXPECT_EQ(box->GetText(4), "Add");

    box->SetValueText("");
    EXPECT_EQ(box->title(), "");
    Constraint required("REQD", Constraint::kFlagRequired, 0, 0);
    box->SetConstraint(&required);
    platform::MessageBox::InstallRecorder();
    platform::MessageBox::ClearShown();
    EXPECT_FALSE(box->Validate());
    EXPECT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
    platform::MessageBox::RemoveRecorder();
}

// 150 characters are given and the first 98 must remain.
TEST(NimBox, KeepsAtMost98Characters)
{
    auto window = std::make_unique<TestWindow>();
    std::string caption(150, 'b');
    auto* box = Make<NimBox>(window.get(), "-BX1 0 0 10 10 0 " + caption);
    EXPECT_EQ(box->GetText(), caption.substr(0, 98));
}

// ---- Horizontal rules ----

TEST(NimHorizRule, IsATwoPixelEtchedLineWithoutValue)
{
    auto window = std::make_unique<TestWindow>();
    auto* rule = Make<NimHorizRule>(window.get(), "-HR1 10 100 300 4 77");

    EXPECT_EQ(rule->geometry(), QRect(10, 100, 300, 4));
    EXPECT_EQ(rule->GetControlID(), 77);
    EXPECT_EQ(rule->parentWidget(), window.get());

    QImage shown = rule->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(300, 4));
    // Both ends and the middle are sampled, so a line that stops short of the full width is
    // noticed.
    for (int x : { 0, 150, 299 }) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shown.pixelColor(x, 0), QColor(0x55, 0x55, 0x55));
        EXPECT_EQ(shown.pixelColor(x, 1), QColor(0xEE, 0xEE, 0xEE));
        EXPECT_NE(shown.pixelColor(x, 2), QColor(0x55, 0x55, 0x55));
        EXPECT_NE(shown.pixelColor(x, 2), QColor(0xEE, 0xEE, 0xEE));
    }

    rule->SetValueText("value");
    EXPECT_EQ(rule->GetValueText(), "");
}

} // namespace

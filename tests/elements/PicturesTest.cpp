/*
 * Checks how pictures are loaded from resources, decoded, painted and placed on a page. CDIB holds
 * the picture: loading finds its size and whether it is whole or damaged, while its pixels are
 * decoded later, on first drawing, on a thread or while the program is idle. NimDibWind puts such
 * a picture on a page as a GRAPHIC element, and CDibWnd shows one in a frame that can be sized to
 * fit it. The expected colours come from two formulas, Pixel24 and Pixel8, that describe the test
 * pictures pixel by pixel, so the tests compare exact values.
 */
#include "elements/CDIB.h"
#include "elements/CDibWnd.h"
#include "elements/DecodeAhead.h"
#include "elements/NimDibWind.h"

#include "ElementFixtures.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "script/NimStrStream.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace elementtest;

// The test pictures are 8 x 6. PIC24 has 24 bits per pixel; PIC8 has 8 bits and a 32-entry
// colour table, and PICDIB8 is the same bitmap without the BMP file header. PICPNG holds
// PIC24's pixels as a PNG, PICRLE is a run-length picture. Each damaged one has a sound
// header: PICBAD is PIC24 cut short in its pixels, PICCODING a 24-bit picture said to be
// run-length coded, PICRLEBAD a run that leaves its row and no end mark, PICPNGBAD a PNG
// whose compressed data fails its check sum.
constexpr int kWidth = 8;
constexpr int kHeight = 6;

// Gives the colour PIC24 and PICPNG have at a pixel: (2, 3) is red 70, green 125, blue 165. Within
// 8 x 6 each component stays between 0 and 255, so nothing wraps.
QRgb Pixel24(int x, int y)
{
    return qRgb(x * 30 + 10, y * 40 + 5, 200 - x * 10 - y * 5);
}

// The index runs through the 32 table entries in the first four rows, and rows 4 and 5 repeat rows
// 0 and 1. Pixel (3, 2) has index 19, which gives red 239, green 122, blue 91.
QRgb Pixel8(int x, int y)
{
    int index = (x + 8 * (y % 4)) % 32;
    return qRgb((index * 53) % 256, (255 - index * 7) % 256, (index * 97 + 40) % 256);
}

/// A GRAPHIC element from its arguments; the word after them goes to next.
NimDibWind* Graphic(NimWind* parent, const std::string& arguments, std::string* next = nullptr)
{
    return new NimDibWind(LineOf(Keyword::Graphic, arguments + "\n>NEXT", next), parent);
}

// The three numbers are x, y and flags; width and height are taken from the picture. Window() is
// null although the picture is a widget, so code that goes through Window() finds nothing to act
// on.
TEST(NimDibWind, APagePictureIsADisabledBMapWindowOfItsOwnSize)
{
    auto window = std::make_unique<TestWindow>();
    auto* picture = Graphic(window.get(), "-WEL 0 0 0 PIC24");

    EXPECT_EQ(picture->geometry(), QRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(picture->windowTitle(), "BMap");
    EXPECT_EQ(picture->property("controlId").toInt(), NimDibWind::kControlId);
    EXPECT_EQ(NimDibWind::kControlId, 333);
    EXPECT_FALSE(picture->isEnabled());
    // The page is not shown in this test, so isVisible would be false anyway. isHidden tells
    // whether the picture will appear together with its page.
    EXPECT_FALSE(picture->isHidden());
    EXPECT_FALSE(picture->Dib().BackgroundPalette());
    EXPECT_EQ(picture->GetFlags(), 0u);
    EXPECT_EQ(picture->parentWidget(), window.get());
    EXPECT_EQ(picture->Window(), nullptr);
    EXPECT_EQ(window->FindByTag(FieldTag(std::string_view("-WEL"))), picture);
}

struct PlaceCase {
    const char* name;
    const char* arguments;
    QRect geometry;
    std::uint32_t flags;
    bool backgroundPalette;
    bool loaded;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class GraphicPlaceTest : public ::testing::TestWithParam<PlaceCase> { };

// Any flags other than zero ask for the background palette, even when the picture itself could not
// be loaded.
TEST_P(GraphicPlaceTest, PositionIsPlainAndNonZeroFlagsAskForTheBackgroundPalette)
{
    const PlaceCase& c = GetParam();
    platform::MessageBox::InstallRecorder();
    platform::MessageBox::ClearShown();
    // A relative position would be taken from this rectangle.
    LineOf(Keyword::Box, "-BX1 100 100 50 50 0");

    auto window = std::make_unique<TestWindow>();
    std::string next;
    auto* picture = Graphic(window.get(), c.arguments, &next);

    EXPECT_EQ(picture->geometry(), c.geometry);
    EXPECT_EQ(picture->GetFlags(), c.flags);
    EXPECT_EQ(picture->Dib().BackgroundPalette(), c.backgroundPalette);
    EXPECT_EQ(picture->Dib().IsLoaded(), c.loaded);
    EXPECT_EQ(next, ">NEXT");
    // A picture that is absent or cut short must not interrupt the user with a message; it just
    // takes no room.
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());
    platform::MessageBox::RemoveRecorder();
}

// In the signed case -3 is the plain coordinate -3 and not an offset from the box at 100, 100.
// Pictures that fail to load keep their position and flags but have a size of 0 x 0.
INSTANTIATE_TEST_SUITE_P(Cases, GraphicPlaceTest,
    ::testing::Values(
        PlaceCase { "Offset", "-PIC 30 40 0 PIC24", QRect(30, 40, 8, 6), 0, false, true },
        PlaceCase { "FlagsOne", "-PIC 5 6 1 PIC8", QRect(5, 6, 8, 6), 1, true, true },
        PlaceCase { "HexFlags", "-PIC 0 0 0x10 PIC24", QRect(0, 0, 8, 6), 0x10, true, true },
        PlaceCase {
            "SignsAreNotRelative", "-PIC +5 -3 0 PIC24", QRect(5, -3, 8, 6), 0, false, true },
        PlaceCase {
            "MissingPicture", "-NO 12 34 0 PICNOSUCH", QRect(12, 34, 0, 0), 0, false, false },
        PlaceCase {
            "CutShortPicture", "-BAD 12 34 1 PICBAD", QRect(12, 34, 0, 0), 1, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The function gives the expected colour at a pixel, so one test body serves both true colour and
// colour table pictures.
struct PixelCase {
    const char* name;
    const char* resource;
    QRgb (*pixel)(int x, int y);
    friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }
};

class GraphicPixelTest : public ::testing::TestWithParam<PixelCase> { };

TEST_P(GraphicPixelTest, ThePictureIsDrawnWithItsOwnColours)
{
    const PixelCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    auto* picture = Graphic(window.get(), std::string("-PIC 0 0 0 ") + c.resource);
    // The test stops here on a wrong size, since the loops below would otherwise read outside the
    // picture.
    ASSERT_EQ(picture->size(), QSize(kWidth, kHeight));

    QImage shown = picture->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(shown.pixel(x, y), c.pixel(x, y)) << "at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GraphicPixelTest,
    ::testing::Values(PixelCase { "TrueColour", "PIC24", Pixel24 },
        PixelCase { "ColourTable", "PIC8", Pixel8 },
        PixelCase { "BareBitmapWithColourTable", "PICDIB8", Pixel8 }),
    [](const auto& info) { return std::string(info.param.name); });

// The header counts 32 entries, and all 32 but no more must be kept, not the 256 that eight bits
// can address. Entry 31, the last, is the colour at (7, 3), because 7 + 8 * 3 = 31.
TEST(CDIB, AnEightBitPictureKeepsTheColourTableItsHeaderCounts)
{
    for (const char* name : { "PIC8", "PICDIB8" }) {
        SCOPED_TRACE(name);
        CDIB dib;
        ASSERT_TRUE(dib.LoadFromResource(name));
        EXPECT_EQ(dib.Image().format(), QImage::Format_Indexed8);
        ASSERT_EQ(dib.Image().colorCount(), 32);
        EXPECT_EQ(dib.Image().color(31), Pixel8(7, 3));
    }
}

// Despite its name PaintScaled draws pixel for pixel: the area only cuts the picture off. A 5 x 4
// area shows that corner of it, 20 x 20 shows the whole 8 x 6 and leaves the rest white, and a
// width of 0 shows nothing.
TEST(CDIB, PaintsUnscaledFromTheTopLeftClippedToTheArea)
{
    CDIB dib;
    ASSERT_TRUE(dib.LoadFromResource("PIC24"));
    ASSERT_EQ(dib.GetSize(), QSize(kWidth, kHeight));

    struct Area {
        int width;
        int height;
    };
    for (Area area : { Area { 5, 4 }, Area { 20, 20 }, Area { 0, 6 } }) {
        SCOPED_TRACE(testing::Message() << area.width << " x " << area.height);
        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(Qt::white);
        {
            // The inner block ends the painter before the target's pixels are read.
            QPainter painter(&target);
            dib.PaintScaled(painter, area.width, area.height);
        }
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                bool inside = x < area.width && y < area.height && x < kWidth && y < kHeight;
                ASSERT_EQ(target.pixel(x, y), inside ? Pixel24(x, y) : qRgb(255, 255, 255))
                    << "at " << x << ", " << y;
            }
        }
    }
}

TEST(CDIB, APictureIsSizedAtOnceButDecodedOnlyWhenFirstDrawn)
{
    CDIB dib;
    ASSERT_TRUE(dib.LoadFromResource("PIC24"));
    EXPECT_EQ(dib.GetSize(), QSize(kWidth, kHeight));
    // Asking for the size must not start the costly decoding; painting below is what does.
    EXPECT_FALSE(dib.IsDecoded());
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&target);
    dib.PaintScaled(painter, kWidth, kHeight);
    EXPECT_TRUE(dib.IsDecoded());
    EXPECT_EQ(target.pixel(2, 3), Pixel24(2, 3));
}

// A load while a decode is still running must not leave that decode's pixels behind.
TEST(CDIB, APictureDecodedOnAThreadIsTheOneLastLoaded)
{
    CDIB dib;
    ASSERT_TRUE(dib.LoadFromResource("PIC24"));
    dib.DecodeInBackground();
    // The decode of PIC24 may still be running here. Its result has to be dropped, or the pixel
    // below would come from the wrong picture.
    ASSERT_TRUE(dib.LoadFromResource("PIC8"));
    EXPECT_EQ(dib.Image().pixel(3, 2), Pixel8(3, 2));

    ASSERT_TRUE(dib.LoadFromResource("PICPNG"));
    dib.DecodeInBackground();
    // A second request while the first is under way must do no harm.
    dib.DecodeInBackground();
    // This has to hold however far the thread has got, so the picture counts as decoded only once
    // Image has taken the result.
    EXPECT_FALSE(dib.IsDecoded());
    EXPECT_EQ(dib.Image().pixel(5, 1), Pixel24(5, 1));
    EXPECT_TRUE(dib.IsDecoded());
}

// Giving back the pages of the resources must not change what later loads see, nor keep damage
// from being found.
TEST(CDIB, PicturesWhoseStoredBytesWereGivenBackAreReadAgainWhole)
{
    CDIB before;
    ASSERT_TRUE(before.LoadFromResource("PIC24"));
    // The pixels are fetched before the pages are released, as the yardstick for the loads that
    // follow.
    const QImage shown = before.Image();
    platform::Resources::ReleaseReadPages();
    for (const char* name : { "PIC24", "PICPNG" }) {
        SCOPED_TRACE(name);
        CDIB dib;
        ASSERT_TRUE(dib.LoadFromResource(name));
        // Images in different formats may compare unequal even with the same colours, so the PNG's
        // is converted first.
        EXPECT_EQ(dib.Image().convertToFormat(shown.format()), shown);
    }
    CDIB damaged;
    EXPECT_FALSE(damaged.LoadFromResource("PICPNGBAD"));
}

// Among widgets of every other kind, and with a page that goes before its turn comes.
TEST(CDIB, ThePicturesOfAPageNotYetShownAreDecodedWhileTheProgramIsIdle)
{
    auto page = std::make_unique<TestWindow>();
    auto* picture = Graphic(page.get(), "-WEL 0 0 0 PIC24");
    // The walk over the page's children has to pass over widgets that hold no picture.
    new QLabel(QStringLiteral("text"), page.get());
    new QPushButton(QStringLiteral("button"), page.get());
    elements::DecodeAhead(page.get());
    EXPECT_FALSE(picture->Dib().IsDecoded()) << "not before the program is idle";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(picture->Dib().IsDecoded());

    auto gone = std::make_unique<TestWindow>();
    Graphic(gone.get(), "-WEL 0 0 0 PIC24");
    elements::DecodeAhead(gone.get());
    // The page goes while its picture is still waiting for its turn; the events processed next
    // must not reach the deleted picture.
    gone.reset();
    QCoreApplication::processEvents();
}

// A failed load also drops the picture loaded before it, so an old picture cannot stay on show
// under a new name.
TEST(CDIB, ALoadThatFailsLeavesNoPictureAndPaintsNothing)
{
    CDIB dib;
    ASSERT_TRUE(dib.LoadFromResource("PIC24"));
    EXPECT_FALSE(dib.LoadFromResource("PICNOSUCH"));
    EXPECT_FALSE(dib.IsLoaded());
    EXPECT_EQ(dib.GetSize(), QSize(0, 0));

    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    dib.PaintScaled(painter, 4, 4);
    painter.end();
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(CDIB, APngIsSizedAndDrawnAsABitmapIs)
{
    for (const char* name : { "PIC24", "PICPNG" }) {
        SCOPED_TRACE(name);
        CDIB dib;
        ASSERT_TRUE(dib.LoadFromResource(name));
        EXPECT_EQ(dib.State(), elements::PictureState::Whole);
        EXPECT_EQ(dib.GetSize(), QSize(kWidth, kHeight));
        EXPECT_FALSE(dib.IsDecoded());
        EXPECT_EQ(dib.Image().pixel(5, 1), Pixel24(5, 1));
    }
    CDIB runs;
    ASSERT_TRUE(runs.LoadFromResource("PICRLE"));
    // Only the presence of an image is checked for the run-length picture, not its colours.
    EXPECT_FALSE(runs.Image().isNull());
}

// Nothing is drawn and Image is not called, so the state must be settled by the load alone.
// Damaged and Missing are kept apart although both loads return false.
TEST(CDIB, DamagedDataIsFoundWhenThePictureIsSizedNotWhenDrawn)
{
    struct Case {
        const char* name;
        elements::PictureState state;
    };
    const Case cases[] = {
        { "PICBAD", elements::PictureState::Damaged },
        { "PICCODING", elements::PictureState::Damaged },
        { "PICRLEBAD", elements::PictureState::Damaged },
        { "PICPNGBAD", elements::PictureState::Damaged },
        { "PICNOSUCH", elements::PictureState::Missing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIB dib;
        EXPECT_FALSE(dib.LoadFromResource(c.name));
        EXPECT_EQ(dib.State(), c.state);
        EXPECT_FALSE(dib.IsLoaded());
    }
}

// Hiding by tag, moving, retitling and renumbering through the element interface have no effect on
// a page picture.
TEST(NimDibWind, ElementWindowOperationsLeaveThePictureAsItIs)
{
    auto window = std::make_unique<TestWindow>();
    auto* picture = Graphic(window.get(), "-WEL 10 20 0 PIC24");

    window->ShowChild(FieldTag(std::string_view("-WEL")), false);
    picture->SetBounds({ 0, 0, 100, 100 });
    picture->SetText("Other");
    picture->SetControlID(5);

    EXPECT_FALSE(picture->isHidden());
    EXPECT_EQ(picture->geometry(), QRect(10, 20, kWidth, kHeight));
    EXPECT_EQ(picture->windowTitle(), "BMap");
    EXPECT_EQ(picture->property("controlId").toInt(), NimDibWind::kControlId);
}

TEST(NimDibWind, ThePictureTakesNoClicksAndButtonsOverItDo)
{
    // As on a page: the picture first, the controls over it.
    auto window = std::make_unique<TestWindow>();
    auto* picture = Graphic(window.get(), "-WEL 0 0 0 PIC24");
    auto* button = new TestButton(window.get(), "-BTN", 7, "Over");
    // The button covers the right half, x from 4 to 7, so (1, 3) hits the picture alone and (6, 3)
    // hits the button above it.
    button->setGeometry(4, 0, 4, 6);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // The click goes to the native window, so Qt itself picks the widget under the point. Sent
    // straight to a widget, it would prove nothing about which one is on top.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(1, 3));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(window->leftPresses, 1); // the disabled picture passes the press to the page
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(6, 3));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(picture->isEnabled());
}

// The frame shrinks from 300 x 200 to the picture's 8 x 6. A view without a parent has no frame to
// fit and keeps its own size.
TEST(CDibWnd, FitFrameToPictureSizesTheWindowAroundIt)
{
    QWidget frame;
    frame.resize(300, 200);
    auto* view = new CDibWnd(&frame);
    ASSERT_TRUE(view->Dib().LoadFromResource("PIC8"));
    view->FitFrameToPicture();
    EXPECT_EQ(frame.size(), QSize(kWidth, kHeight));

    CDibWnd alone;
    alone.resize(50, 50);
    ASSERT_TRUE(alone.Dib().LoadFromResource("PIC8"));
    alone.FitFrameToPicture();
    EXPECT_EQ(alone.size(), QSize(50, 50));
}

} // namespace

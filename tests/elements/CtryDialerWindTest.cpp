/*
 * Tests a dialer made of three dependent lists (country, city, number) and a box holding the
 * number to dial. A choice travels from a list to the dialer, which refills the lists after it,
 * puts the first matching number in the box and passes the choice on to the page. The page here
 * records what it hears, so tests can tell passed-on choices from value changes kept inside. Most
 * tests supply their own table of tab-separated rows. Layout depends on the edition in force when
 * a dialer is built.
 */
#include "elements/CtryDialerWind.h"

#include "comms/CountryDialer.h"
#include "elements/NimCombo.h"
#include "elements/NimEdit.h"
#include "platform/Ansi.h"
#include "platform/Resources.h"
#include "script/NimFont.h"
#include "script/NimStrStream.h"
#include "support/TestPlatform.h"

#include "ElementFixtures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using elementtest::LineOf;

// Converts the items back to the ANSI code page, so they compare directly with the bytes of the
// table.
std::vector<std::string> Items(const QComboBox& combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(platform::ToAnsi(combo.itemText(i)));
    return items;
}

// ---- The dialer element ----

constexpr const char* kTable = "USA-Canada\tToll Free\t1-800-555-0142\n"
                               "USA-Canada\tDirect\t1-206-555-0176\n"
                               "France\tParis\t(33) 1 555-0110\n"
                               "France\tParis\t(33) 1 555-0111\n"
                               "France\tParis\t(33) 1 555-0112\n"
                               "France\tLyon\t(33) 4 555-0113\n"
                               "Japan\tTokyo\t(81) 3 555-0110\n";

struct Heard {
    NimWind* source = nullptr;
    int code = 0;
    // Lets whole vectors of events be compared, by source and code together.
    bool operator==(const Heard&) const = default;
};

/// The page around the dialer, keeping the events that reach it.
class PageWindow : public QWidget, public NimWind {
public:
    PageWindow()
    {
        // The class is both the widget and the NimWind, so it registers itself as its own window.
        SetWindow(this);
        resize(640, 460);
    }
    // Only the source and the code are kept. The event's value is dropped, so these tests cannot
    // check it.
    int HandleEvent(NimWind* source, int code, std::intptr_t) override
    {
        heard.push_back({ source, code });
        return 0;
    }
    std::vector<Heard> heard;
};

class CtryDialerWindTest : public testing::Test {
protected:
    // Declared before the page, so the edition is set before any window or dialer exists.
    testsupport::AsEdition m_edition { platform::Edition::International };

    void TearDown() override { page.reset(); }

    // Hands the dialer a table of its own, so the result does not depend on the resources of the
    // program. The page is the parent, and a test need not delete the dialer.
    CtryDialerWind* Make(std::string_view table = kTable)
    {
        return new CtryDialerWind(LineOf(Keyword::CountryDialer, kLine), page.get(),
            std::make_unique<CountryDialer>(table));
    }

    void ShowPage()
    {
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // Key_Down moves a closed list one item on, just as a user would, and so produces a choice and
    // not only a changed value.
    static void Press(QComboBox* combo, Qt::Key key)
    {
        combo->setFocus();
        QTest::keyClick(combo, key);
    }

    // Left, top, width and height follow the tag, so the edges are 440, 152, 624 and 332. Next is
    // the control identifier 3060.
    static constexpr std::string_view kLine = "_CAL 440 152 184 180 3060 0";
    std::unique_ptr<PageWindow> page = std::make_unique<PageWindow>();
};

TEST_F(CtryDialerWindTest, StartsOnTheFirstNumberOfTheTableWithoutTellingThePage)
{
    CtryDialerWind* dialer = Make();
    EXPECT_EQ(dialer->GetTag(), FieldTag("_CAL"));
    EXPECT_EQ(dialer->GetControlID(), 3060);
    EXPECT_EQ(dialer->GetBounds(), (NimRect { 440, 152, 624, 332 }));
    // Seven rows give three countries: repeated names appear once, in the order in which they
    // first occur.
    EXPECT_EQ(Items(*dialer->CountryList()),
        (std::vector<std::string> { "USA-Canada", "France", "Japan" }));
    EXPECT_EQ(dialer->CountryList()->currentIndex(), 0);
    EXPECT_EQ(Items(*dialer->CityList()), (std::vector<std::string> { "Toll Free", "Direct" }));
    EXPECT_EQ(Items(*dialer->NumberList()), std::vector<std::string> { "1-800-555-0142" });
    EXPECT_EQ(dialer->NumberBox()->GetText(), "1-800-555-0142");
    EXPECT_EQ(dialer->GetValueText(), "1-800-555-0142");
    // Filling the lists raises value changes, but the dialer keeps them to itself, so the page has
    // heard nothing.
    EXPECT_TRUE(page->heard.empty());
}

struct LayoutCase {
    platform::Edition edition;
    // In the order country, city, number, measured from the top of the dialer.
    int listTops[3];
    NimRect box;
};

TEST_F(CtryDialerWindTest, EachEditionLaysTheChildrenOutAcrossTheFullWidth)
{
    const LayoutCase cases[] = {
        { platform::Edition::International, { 0, 24, 48 }, { 0, 153, 184, 170 } },
        { platform::Edition::UnitedStates, { 0, 26, 52 }, { 0, 122, 184, 142 } },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.edition == platform::Edition::UnitedStates ? "US" : "international");
        // Must come before Make, as the children are placed for the edition current at that
        // moment.
        m_edition.Set(c.edition);
        CtryDialerWind* dialer = Make();
        const NimCombo* lists[]
            = { dialer->CountryList(), dialer->CityList(), dialer->NumberList() };
        for (int i = 0; i < 3; ++i) {
            const NimRect bounds = lists[i]->GetBounds();
            EXPECT_EQ(lists[i]->GetTag(), FieldTag("CtMn"));
            // All three lists have the same tag. The identifiers 1 to 3 tell them apart, and the
            // box has 4.
            EXPECT_EQ(lists[i]->GetControlID(), i + 1);
            EXPECT_FALSE(lists[i]->isEditable());
            EXPECT_EQ(bounds.top, c.listTops[i]);
            EXPECT_EQ(bounds.left, 0);
            EXPECT_EQ(bounds.right, 184);
            // A closed list ends before the next one begins.
            EXPECT_LE(bounds.bottom, i < 2 ? c.listTops[i + 1] : c.box.top);
        }
        EXPECT_EQ(dialer->NumberBox()->GetTag(), FieldTag("-Fnl"));
        EXPECT_EQ(dialer->NumberBox()->GetControlID(), 4);
        EXPECT_EQ(dialer->NumberBox()->GetBounds(), c.box);
        // Removes the dialer with its children, so the next edition starts on an empty page.
        delete dialer;
    }
}

TEST_F(CtryDialerWindTest, ChoosingACountryOrACityRefillsTheListsAfterIt)
{
    CtryDialerWind* dialer = Make();
    ShowPage();

    Press(dialer->CountryList(), Qt::Key_Down);
    EXPECT_EQ(dialer->CountryList()->GetValueText(), "France");
    // Paris fills three rows of the table but is listed once. Its three numbers all appear, and
    // the first goes into the box.
    EXPECT_EQ(Items(*dialer->CityList()), (std::vector<std::string> { "Paris", "Lyon" }));
    EXPECT_EQ(Items(*dialer->NumberList()),
        (std::vector<std::string> { "(33) 1 555-0110", "(33) 1 555-0111", "(33) 1 555-0112" }));
    EXPECT_EQ(dialer->NumberList()->currentIndex(), 0);
    EXPECT_EQ(dialer->GetValueText(), "(33) 1 555-0110");
    // The choice goes on to the page; the lists' value changes do not.
    EXPECT_EQ(page->heard, (std::vector<Heard> { { dialer->CountryList(), evChoiceMade } }));

    Press(dialer->CityList(), Qt::Key_Down);
    // A choice of city refills only the numbers. The city list must keep its items and its
    // selection.
    EXPECT_EQ(Items(*dialer->CityList()), (std::vector<std::string> { "Paris", "Lyon" }));
    EXPECT_EQ(Items(*dialer->NumberList()), std::vector<std::string> { "(33) 4 555-0113" });
    EXPECT_EQ(dialer->GetValueText(), "(33) 4 555-0113");

    Press(dialer->CountryList(), Qt::Key_Down);
    EXPECT_EQ(Items(*dialer->CityList()), std::vector<std::string> { "Tokyo" });
    EXPECT_EQ(dialer->GetValueText(), "(81) 3 555-0110");
}

TEST_F(CtryDialerWindTest, ANumberChosenFromTheListGoesIntoTheBox)
{
    CtryDialerWind* dialer = Make();
    ShowPage();
    // France is chosen first because each American city has a single number, which leaves nothing
    // further to choose.
    Press(dialer->CountryList(), Qt::Key_Down);
    page->heard.clear();

    Press(dialer->NumberList(), Qt::Key_Down);
    Press(dialer->NumberList(), Qt::Key_Down);
    // Two steps from index 0 end on index 2, the third Paris number.
    EXPECT_EQ(dialer->GetValueText(), "(33) 1 555-0112");
    EXPECT_EQ(Items(*dialer->NumberList()).size(), 3u);
    EXPECT_EQ(page->heard,
        (std::vector<Heard> {
            { dialer->NumberList(), evChoiceMade }, { dialer->NumberList(), evChoiceMade } }));
}

TEST_F(CtryDialerWindTest, TheTypedNumberIsTheValueAndAStoredOneIsNeverPutBack)
{
    CtryDialerWind* dialer = Make();
    ShowPage();
    QLineEdit* box = dialer->NumberBox()->LineEdit();
    box->setFocus();
    // The box starts with the table's first number, which must go before typing.
    box->clear();
    QTest::keyClicks(box, "(44) 20 555-0199");
    EXPECT_EQ(dialer->GetValueText(), "(44) 20 555-0199");
    // The first five characters typed end in a space, yet the expected result is the four
    // characters before it.
    EXPECT_EQ(dialer->GetValueText(5), "(44)");

    // Storing a value changes neither the box nor the lists, so a number typed by the user
    // survives it.
    dialer->SetValueText("1-800-555-0142");
    EXPECT_EQ(dialer->GetValueText(), "(44) 20 555-0199");
    EXPECT_EQ(dialer->CountryList()->currentIndex(), 0);
}

TEST_F(CtryDialerWindTest, WithoutTheTableEverythingIsEmptyAndChoicesAreHarmless)
{
    // A precondition of the test: if the resource were linked in, the dialer would have numbers
    // and the checks below would mean nothing.
    ASSERT_FALSE(platform::Resources::Text("X25NUMS")) << "this binary must not carry the table";
    auto* dialer = new CtryDialerWind(LineOf(Keyword::CountryDialer, kLine), page.get());
    ShowPage();
    EXPECT_EQ(dialer->Table().Count(), 0);
    for (QComboBox* list : { static_cast<QComboBox*>(dialer->CountryList()),
             static_cast<QComboBox*>(dialer->CityList()),
             static_cast<QComboBox*>(dialer->NumberList()) }) {
        EXPECT_EQ(list->count(), 0);
        Press(list, Qt::Key_Down);
    }
    // An empty list makes no choice of its own, so the event is sent by hand. The handler has to
    // cope with lists that have no current item.
    for (NimCombo* list : { dialer->CountryList(), dialer->CityList(), dialer->NumberList() })
        dialer->HandleEvent(list, evChoiceMade, 0);
    EXPECT_EQ(dialer->GetValueText(), "");
    EXPECT_EQ(dialer->NumberBox()->GetText(), "");
}

TEST_F(CtryDialerWindTest, EnableDialerSwitchesTheDialerAndAllFourChildren)
{
    CtryDialerWind* dialer = Make();
    ShowPage();
    QWidget* children[] = { dialer->CountryList(), dialer->CityList(), dialer->NumberList(),
        dialer->NumberBox()->LineEdit() };
    // Covers switching off, on again and off once more, and ends disabled for the key press after
    // the loop.
    for (bool on : { false, true, false }) {
        SCOPED_TRACE(on);
        dialer->EnableDialer(on);
        EXPECT_EQ(dialer->isEnabled(), on);
        for (QWidget* child : children)
            EXPECT_EQ(child->isEnabled(), on) << child->metaObject()->className();
    }
    // A disabled list takes no choice.
    Press(dialer->CountryList(), Qt::Key_Down);
    EXPECT_EQ(dialer->CountryList()->currentIndex(), 0);
    EXPECT_EQ(dialer->GetValueText(), "1-800-555-0142");
}

TEST_F(CtryDialerWindTest, SetFontReachesTheFourChildren)
{
    // The underscore stands for the space in the family name, since spaces separate the fields of
    // a definition.
    std::string definition = "Dialer14 DejaVu_Sans 14 LC";
    NimStrStream in(definition);
    const NimFont* font = NimFontMgr::Instance().Define(in);
    CtryDialerWind* dialer = Make();
    dialer->SetFont(*font);
    QWidget* children[] = { dialer->CountryList(), dialer->CityList(), dialer->NumberList(),
        dialer->NumberBox()->LineEdit() };
    for (QWidget* child : children) {
        EXPECT_EQ(child->font().family(), "DejaVu Sans") << child->metaObject()->className();
        // Compares with the size the font object reports, in tenths of a point, and not with the
        // 14 in the definition.
        EXPECT_DOUBLE_EQ(child->font().pointSizeF(), font->PointSizeTenths() / 10.0);
    }
}

TEST_F(CtryDialerWindTest, TheListsShowTheTableInTheAnsiCodePage)
{
    // Byte F4 is the o with circumflex in the Windows code page. The escape ends at the t, which
    // is no hexadecimal digit; a letter from a to f there would be taken into it.
    CtryDialerWind* dialer = Make("C\xF4te d'Ivoire\tAbidjan\t(225) 27 555-0110\n");
    // Looks the name up in Unicode, so an item built from the raw byte with a wrong decoding would
    // not be found.
    EXPECT_EQ(dialer->CountryList()->findText(QString::fromUtf8("C\u00F4te d'Ivoire")), 0);
    EXPECT_EQ(Items(*dialer->CityList()), std::vector<std::string> { "Abidjan" });
}

} // namespace

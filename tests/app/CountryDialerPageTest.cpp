/*
 * Checks the shipped table of access numbers and then the dialer that offers it on the wizard's
 * modem page. The table is tab-separated text with country, city and number on each line; in the
 * dialer a choice in one list decides what the next one offers, and the number box holds what will
 * be dialled. The fixture brings the wizard to the modem page and finds the dialer there before
 * each test. Tests then act through keys, clicks and events, and read the dialled number back from
 * the window's modem record.
 */
#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/TestElements.h"
#include "app/WizardHost.h"
#include "comms/CountryDialer.h"
#include "elements/CHoverButton.h"
#include "elements/CtryDialerWind.h"
#include "elements/NimCombo.h"
#include "elements/NimEdit.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/VendorSettings.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"
#include "support/TempEnv.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kModemPage = 4;
// Serves twice: it finds the dialer on the page, and it is the key under which the modem record
// holds the number to dial.
const FieldTag kNumberTag { std::string_view("_CAL") };

// Empty parts are kept, so "a\t\tb" gives three parts and an empty text gives one. That lets the
// caller notice a missing field by its emptiness and a surplus one by the count.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no separator left, find returns npos and min turns it into the end of the text. The
        // next start is then size + 1, which ends the loop after the last part.
        std::size_t end = std::min(text.find(separator, start), text.size());
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

TEST(ShippedAccessNumbers, OneLinePerNumberGroupedByCountryWithTheServiceFirst)
{
    std::optional<std::string_view> table = platform::Resources::Text("X25NUMS");
    ASSERT_TRUE(table);
    // Every line ends with its line feed, so reading the table costs no character.
    ASSERT_EQ(table->back(), '\n');
    // The last line feed is cut off first; otherwise Split would add an empty 496th line after it.
    std::vector<std::string> lines = Split(table->substr(0, table->size() - 1), '\n');
    ASSERT_EQ(lines.size(), 495u);

    const QRegularExpression numberForm(QStringLiteral("^\\(\\d{1,3}\\) \\d{1,4} 555-01\\d\\d$"));
    std::vector<std::string> countries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::vector<std::string> fields = Split(lines[i], '\t');
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_FALSE(fields[0].empty() || fields[1].empty() || fields[2].empty());
        EXPECT_LT(fields[0].size(), CountryDialer::kCountrySize);
        EXPECT_LT(fields[1].size(), CountryDialer::kCitySize);
        EXPECT_LT(fields[2].size(), CountryDialer::kNumberSize);
        // The first two lines are the service's own numbers, which are compared with the vendor
        // settings below and need not have this form. The others look like "(49) 30 555-0110".
        if (i >= 2) {
            EXPECT_TRUE(numberForm.match(platform::FromAnsi(fields[2])).hasMatch());
        }
        // A name unlike the previous line's starts a new group, and it must not have occurred
        // before: Germany, France, Germany would fail at the third line.
        if (countries.empty() || countries.back() != fields[0]) {
            EXPECT_EQ(std::count(countries.begin(), countries.end(), fields[0]), 0)
                << "a country's lines stand together";
            countries.push_back(fields[0]);
        }
    }
    EXPECT_EQ(countries.size(), 165u);
    EXPECT_EQ(lines[0],
        "USA-Canada\tToll Free\t" + platform::VendorSettings::Read("Service/TollFreeNumber"));
    EXPECT_EQ(
        lines[1], "USA-Canada\tDirect\t" + platform::VendorSettings::Read("Service/DirectNumber"));
}

// The shipped international wizard, standing on its modem page.
class CountryDialerPageTest : public testsupport::ShippedWizard<testsupport::ChannelHost> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        // The base fixture must have made its window by now. The tests need the derived type for
        // its calls, answer and modemRecord.
        wizard = dynamic_cast<testsupport::ChannelWindow*>(ShippedWizard::window);
        ASSERT_NE(wizard, nullptr);
        wizard->GotoPage(kModemPage);
        ASSERT_EQ(wizard->CurrentPageIndex(), kModemPage);
        dialer = dynamic_cast<CtryDialerWind*>(wizard->CurrentPage()->FindByTag(kNumberTag));
        ASSERT_NE(dialer, nullptr);
    }

    // A failed ASSERT leaves only this function, so the calling test goes on after a missing
    // button. The cast gives null both for an unknown tag and for an element that is no widget.
    void Click(const char* tag)
    {
        auto* button = dynamic_cast<QWidget*>(
            wizard->CurrentPage()->FindByTag(FieldTag(std::string_view(tag))));
        ASSERT_NE(button, nullptr) << tag;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Presses Continue and returns the number handed to the modem. Calls are cleared first, so
    // exactly one call must come from this click and earlier ones do not count.
    std::string Dialled()
    {
        wizard->calls.clear();
        Click("-CBT");
        EXPECT_EQ(wizard->calls, std::vector<std::string> { "modem" });
        return wizard->modemRecord.GetString(kNumberTag);
    }

    testsupport::ChannelWindow* wizard = nullptr;
    CtryDialerWind* dialer = nullptr;
};

TEST_F(CountryDialerPageTest, TheDialerStartsOnTheTollFreeLineAndFitsItsPlace)
{
    EXPECT_EQ(dialer->Table().Count(), 495);
    EXPECT_EQ(dialer->CountryList()->count(), 165);
    EXPECT_EQ(dialer->GetValueText(), platform::VendorSettings::Read("Service/TollFreeNumber"));
    EXPECT_TRUE(dialer->isEnabled());

    const QRect area = dialer->geometry();
    // This rectangle is in the coordinates of the dialer's parent, but the children's are relative
    // to the dialer itself. That is why they are tested against an area of the same size moved to
    // 0, 0.
    EXPECT_EQ(area, QRect(440, 152, 184, 180));
    QRect previous;
    for (QWidget* child : { static_cast<QWidget*>(dialer->CountryList()),
             static_cast<QWidget*>(dialer->CityList()), static_cast<QWidget*>(dialer->NumberList()),
             static_cast<QWidget*>(dialer->NumberBox()) }) {
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_TRUE(QRect(QPoint(0, 0), area.size()).contains(child->geometry()));
        // Each part is compared with the one before it. For the first, previous is still a null
        // rectangle, which intersects nothing.
        EXPECT_FALSE(child->geometry().intersects(previous));
        previous = child->geometry();
    }
    // Nothing else on the page lies under it but the page's picture.
    for (NimWind* element : wizard->CurrentPage()->GetChildren()) {
        // An element without a window takes up no room, and the picture is the background of the
        // whole page, so neither counts as an overlap.
        if (element == dialer || !element->Window() || element->GetTag() == FieldTag("-PIC"))
            continue;
        EXPECT_FALSE(element->Window()->geometry().intersects(area))
            << element->GetTag().ToString();
    }
}

TEST_F(CountryDialerPageTest, InFrenchEveryCountryHasItsFrenchName)
{
    wizard->GotoPage(0);
    // The literal is split after \xE7 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ais" is one.
    Choose(wizard, "-Lng",
        "Fran\xE7"
        "ais FR");
    wizard->HandleEvent(
        wizard->CurrentPage()->FindByTag(FieldTag(std::string_view("-Lng"))), evChoiceMade, 2);
    // Delivers the events still queued after the choice of language before the wizard moves on.
    QCoreApplication::processEvents();
    wizard->GotoPage(kModemPage);
    // The pointer from SetUp was taken before the change of language, so the dialer is looked up
    // again on the page as it is now.
    dialer = dynamic_cast<CtryDialerWind*>(wizard->CurrentPage()->FindByTag(kNumberTag));
    ASSERT_NE(dialer, nullptr);

    const NimStringList* names = wizard->Interpreter()->FindList(CountryDialer::kNamesList);
    ASSERT_NE(names, nullptr);
    std::vector<std::string> named;
    // The name to be replaced stands before the bar. A line without a bar would be kept whole,
    // since find then returns npos.
    for (const std::string& line : names->Items())
        named.push_back(line.substr(0, line.find('|')));
    for (const std::string& country :
        CountryDialer().Entries(CountryDialer::kCountryColumn, {}, {}))
        EXPECT_NE(std::find(named.begin(), named.end(), country), named.end()) << country;
    // As many as in English: no two countries may end up under the same French name and none may
    // drop out.
    EXPECT_EQ(dialer->CountryList()->count(), 165);
    EXPECT_NE(dialer->CountryList()->findText("Allemagne"), -1);
    EXPECT_EQ(dialer->CountryList()->findText("Germany"), -1);
    // A renamed country still leads to its cities and numbers.
    dialer->CountryList()->setCurrentIndex(dialer->CountryList()->findText("Allemagne"));
    // The index was set by code, so the event that goes with a user's choice is passed on by hand;
    // the city list is read only after it.
    dialer->HandleEvent(dialer->CountryList(), evChoiceMade, 0);
    EXPECT_NE(dialer->CityList()->findText("Berlin"), -1);
}

TEST_F(CountryDialerPageTest, TheChosenOrTypedNumberIsTheNumberTheModemDials)
{
    wizard->answer = false; // the page stays, so the test can dial again
    // Typing the beginning of a name is enough to choose the country, and the lists after it must
    // follow without further input.
    QTest::keyClicks(dialer->CountryList(), "Germ");
    EXPECT_EQ(dialer->CountryList()->GetValueText(), "Germany");
    EXPECT_EQ(dialer->CityList()->GetValueText(), "Berlin");
    EXPECT_EQ(dialer->NumberList()->count(), 3);
    EXPECT_EQ(Dialled(), "(49) 30 555-0110");

    // One step down goes from Berlin to the next city, and the number list must now hold Hamburg's
    // numbers.
    QTest::keyClick(dialer->CityList(), Qt::Key_Down);
    EXPECT_EQ(dialer->CityList()->GetValueText(), "Hamburg");
    EXPECT_EQ(dialer->NumberList()->count(), 3);
    QTest::keyClick(dialer->NumberList(), Qt::Key_Down);
    EXPECT_EQ(Dialled(), "(49) 40 555-0114");

    QLineEdit* box = dialer->NumberBox()->LineEdit();
    box->clear();
    // This differs from the number just chosen, which ends in 0114, so a dialer that ignored the
    // typed text would be caught.
    QTest::keyClicks(box, "(49) 40 555-0199");
    EXPECT_EQ(Dialled(), "(49) 40 555-0199");
}

TEST_F(CountryDialerPageTest, OnlyTheModemMethodEnablesTheDialer)
{
    QWidget* children[] = { dialer->CountryList(), dialer->CityList(), dialer->NumberList(),
        dialer->NumberBox()->LineEdit() };
    // The dialer starts out enabled, so the first case has to switch it off. ;MDR comes twice to
    // show that it is enabled again after either of the other methods.
    const struct {
        const char* method;
        bool enabled;
    } cases[] = { { ";EMR", false }, { ";MDR", true }, { ";BRR", false }, { ";MDR", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Click(c.method);
        EXPECT_EQ(dialer->isEnabled(), c.enabled);
        // The parts are asked one by one, since each must refuse input along with the dialer; for
        // the number box it is the inner line edit that takes the keys.
        for (QWidget* child : children)
            EXPECT_EQ(child->isEnabled(), c.enabled) << child->metaObject()->className();
    }
}

} // namespace

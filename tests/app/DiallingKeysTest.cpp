#include "app/ShippedWizard.h"
#include "app/TestElements.h"
#include "elements/CtryDialerWind.h"
#include "elements/ModemPage.h"
#include "elements/NimCombo.h"
#include "elements/NimEdit.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimPopup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using testsupport::Current;

// The shipped wizard on its sending page, the modem chosen, with the dial controls of the
// edition on show; the modem channel only notes that it was asked to call.
class DiallingKeysTest : public testsupport::ShippedWizard<testsupport::ChannelHost> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        testsupport::GoToSendingPage(window);
        ASSERT_FALSE(HasFatalFailure());
        auto* page = dynamic_cast<ModemPage*>(window->CurrentPage());
        ASSERT_NE(page, nullptr);
        // From outside the country the direct number shows, so every dial field is on show.
        if (auto* location = Current<NimPopup>(window, "LOCA")) {
            location->SetValue(2);
            testsupport::Choose(window, "LOCA", "Calling from another country");
            page->RefreshDialControls();
        }
    }

    const std::vector<std::string>& Calls() const
    {
        return static_cast<testsupport::ChannelWindow*>(window)->calls;
    }

    // A control by the tag of its element, and a dialer part by the dialer's tag and the name
    // it is read by.
    static std::string Describe(QWidget* widget)
    {
        NimWind* element = nullptr;
        for (QWidget* w = widget; w && !element; w = w->parentWidget())
            element = dynamic_cast<NimWind*>(w);
        if (!element)
            return "(nothing)";
        NimWind* parent = element->GetParent();
        if (dynamic_cast<CtryDialerWind*>(parent))
            return parent->GetTag().ToString() + "/" + widget->accessibleName().toStdString();
        return element->GetTag().ToString();
    }

    /// The widget that takes the keys of the control described so.
    QWidget* Field(const std::string& described)
    {
        if (auto* edit = Current<NimEdit>(window, described.c_str()))
            return edit->LineEdit();
        if (auto* dialer = Current<CtryDialerWind>(window, "_CAL")) {
            for (QWidget* part : std::initializer_list<QWidget*> { dialer->CountryList(),
                     dialer->CityList(), dialer->NumberList(), dialer->NumberBox()->LineEdit() }) {
                if (Describe(part) == described)
                    return part;
            }
        }
        return nullptr;
    }

    /// The dial fields in the order Enter walks them, then the button that places the call.
    static std::vector<std::string> DiallingWalk()
    {
        if (std::string_view(BREVANT_EDITION) == "us")
            return { "dlpr", "_CAL", "-CBT" };
        return { "_CAL/Country", "_CAL/City", "_CAL/Access number", "_CAL/Number to dial", "-CBT" };
    }
};

TEST_F(DiallingKeysTest, EnterInADialFieldMovesOnAndNeverPlacesTheCall)
{
    const std::vector<std::string> walk = DiallingWalk();
    for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
        SCOPED_TRACE(walk[i]);
        QWidget* field = Field(walk[i]);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible() && field->isEnabled());
        field->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        // A number typed halfway, then Enter, and the keypad's Enter.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            QTest::keyClicks(line, "1-206");
        for (Qt::Key enter : { Qt::Key_Enter, Qt::Key_Return }) {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, enter,
                enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::KeyboardModifiers {});
            EXPECT_EQ(Describe(QApplication::focusWidget()), walk[i + 1]);
        }
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(window->CurrentPageIndex(), 4);
    }
    // On the button, Enter is a deliberate Continue: the call is placed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Calls(), std::vector<std::string> { "modem" });
}

TEST_F(DiallingKeysTest, EnterInAFieldOfAnotherPageIsStillContinue)
{
    testsupport::Click(window, "-PBT");
    ASSERT_EQ(window->CurrentPageIndex(), 3);
    testsupport::Click(window, "-PBT");
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    auto* email = Current<NimEdit>(window, "EMAL");
    ASSERT_NE(email, nullptr);
    email->LineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(email->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentPageIndex(), 3);
}

} // namespace

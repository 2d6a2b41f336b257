#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/TestElements.h"
#include "elements/CHoverButton.h"
#include "elements/NimDibWind.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "platform/Ansi.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Click;
using testsupport::Current;

constexpr bool kInternational = std::string_view(BREVANT_EDITION) == "intl";
constexpr const char* kServer = "register.verimont.example:443";

class InternetPageTest : public testsupport::ShippedWizard<testsupport::ChannelHost> {
protected:
    /// A fresh wizard that has the keyboard, with the server the vendor names.
    void Restart(const char* server)
    {
        NameServer(server);
        platform::MessageBox::ClearShown();
        Rebuild();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void SwitchToFrench()
    {
        testsupport::Choose(window, "-Lng",
            "Fran\xE7"
            "ais FR");
        window->HandleEvent(Current<NimPopup>(window, "-Lng"), evChoiceMade, 2);
        QCoreApplication::processEvents();
    }

    std::vector<std::string> MethodTags() const
    {
        std::vector<std::string> tags;
        auto* group = Current<NimGroupWindow>(window, ";MTH");
        for (NimWind* member : group ? group->GetChildren() : NimList<NimWind> {})
            tags.push_back(member->GetTag().ToString());
        return tags;
    }

    QWidget* Shown(int page, const char* tag) const
    {
        NimWind* element = window->Page(page)->FindByTag(FieldTag(std::string_view(tag)));
        return element ? dynamic_cast<QWidget*>(element) : nullptr;
    }
};

std::string FocusedTag()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* element = dynamic_cast<NimWind*>(w))
            return element->GetTag().ToString();
    }
    return {};
}

TEST_F(InternetPageTest, TheSendPageOffersTheInternetFirstOnlyWhenTheVendorNamesAServer)
{
    struct Case {
        bool french;
        const char* server;
        int page;
        const char* picture;
        const char* firstName; // the accessible name of the first method
    };
    const char* plain = kInternational ? "INTLREGPAGE" : "REG5";
    const char* net = kInternational ? "INTLREGPAGENET" : "REG5NET";
    const std::vector<Case> cases = {
        { false, "", testsupport::kSendPage, plain, "By modem, straight to Verimont" },
        { false, kServer, testsupport::kInternetSendPage, net,
            "Over the internet, securely, to Verimont" },
        { true, "", testsupport::kSendPage, "INTLREGPAGEFR",
            "Par modem, directement chez Verimont" },
        { true, kServer, testsupport::kInternetSendPage, "INTLREGPAGENETFR",
            "Par internet, chiffr\u00e9, chez Verimont" },
    };
    for (const Case& c : cases) {
        if (c.french && !kInternational)
            continue;
        SCOPED_TRACE(std::string(c.french ? "French" : "English") + " server '" + c.server + "'");
        Restart(c.server);
        if (c.french)
            SwitchToFrench();
        testsupport::GoToSendingPage(window);
        ASSERT_EQ(window->CurrentPageIndex(), c.page);
        // Back and forth leads past the send page that does not apply, either way; the
        // keyboard arrives on the method group.
        Click(window, "-PBT");
        EXPECT_EQ(window->CurrentPageIndex(), 3);
        Current<CHoverButton>(window, "-CBT")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(window->CurrentPageIndex(), c.page);
        EXPECT_EQ(Current<NimDibWind>(window, "-PIC")->PictureName(), c.picture);

        const bool internet = *c.server != '\0';
        std::vector<std::string> methods = { ";MDR", ";EMR", ";FBR", ";BRR" };
        if (internet)
            methods.insert(methods.begin(), ";NET");
        EXPECT_EQ(MethodTags(), methods);
        // The first method is chosen, has the focus and reads as its label.
        EXPECT_EQ(Current<NimGroupWindow>(window, ";MTH")->GetValueText(), methods.front());
        EXPECT_EQ(FocusedTag(), methods.front());
        QAccessibleInterface* first = QAccessible::queryAccessibleInterface(
            Current<PimToggleButton>(window, methods.front().c_str()));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(QAccessible::Name), QString::fromUtf8(c.firstName));
        EXPECT_TRUE(first->state().checked);

        auto* channels = dynamic_cast<testsupport::ChannelWindow*>(window);
        channels->answer = true;
        Click(window, "-CBT");
        EXPECT_EQ(channels->calls, std::vector<std::string> { internet ? "internet" : "modem" });
        ASSERT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
        EXPECT_EQ(Shown(testsupport::kThanksPage, "-OKI")->isVisible(), internet);
        EXPECT_EQ(Shown(testsupport::kThanksPage, "-OKM")->isVisible(), !internet);
    }
}

} // namespace

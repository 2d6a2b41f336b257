/*
 * Builds registration windows from short page scripts and checks how they move between pages,
 * carry field values, switch language and register. The fixture's Build runs a script through the
 * interpreter and keeps the resulting window; tests then send it commands, keys or clicks and read
 * back its pages, field lists and stored status. The registration tests treat the window as a
 * ChannelWindow, whose preset answers replace real sending. A window saves its state when it is
 * destroyed, so a test that builds twice destroys the first window before the second Build.
 */
#include "app/RegWind.h"

#include "app/TestElements.h"
#include "elements/Constraint.h"
#include "elements/MethodPage.h"
#include "elements/NimRegPage.h"
#include "elements/NimValueCaption.h"
#include "platform/Profile.h"
#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "reminders/CancelRegMgr.h"
#include "reminders/RegFile.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "support/TempEnv.h"
#include "support/TestPersons.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::TestEdit;
using testsupport::TestToggle;
using testsupport::TestWizardHost;

// Page 0 holds the toggle and page 3 a copy of it at x = 700, outside the 640-wide page, so it
// takes part without being seen. Both pages carry the rule "rbtc 2 1", which leads to page 2 when
// the toggle is on and to page 1 when it is off. FNAM stands on pages 1 and 2, so a value can be
// followed from one to the other.
const char* kNavigation = ">WIND HOLD 0 0 640 460 0 Test Wizard\n"
                          ">PAGE -P0 0 0 640 460 0 Welcome\n"
                          "\t>CHECKBOX rbtc 10 10 100 20 0 0 0 Company\n"
                          "\t>RULE NXTC rbtc 2 1\n"
                          ">PAGE -P1 0 0 640 460 0 Personal\n"
                          "\t>EDIT FNAM 10 10 200 20\n"
                          ">PAGE -P2 0 0 640 460 0 Company\n"
                          "\t>EDIT FNAM 10 10 200 20\n"
                          "\t>EDIT COMP 10 40 200 20\n"
                          ">PAGE -P3 0 0 640 460 0 _\n"
                          "\t>CHECKBOX rbtc 700 10 100 20 0 0 0 hidden copy\n"
                          "\t>RULE NXTC rbtc 2 1\n"
                          ">PAGE -P4 0 0 640 460 0 Thanks\n"
                          ">END\n";

// Rejects empty text and accepts anything else, which is the simplest way to make a page refuse to
// be left.
struct RequiredField : Constraint {
    bool Check(std::string_view text) const override { return !text.empty(); }
    std::uint32_t GetFlags() const override { return 1; }
};

class RegWindTest : public ::testing::Test {
protected:
    testsupport::CancelAnswer m_cancelAnswer;

    // Runs while env is still alive, so what the window saves on its way out lands in this test's
    // own settings. The window is null if no script produced one or if the test has already
    // destroyed it.
    void TearDown() override
    {
        if (window)
            host.DestroyWindow(window);
    }

    RegWind* Build(const std::string& script)
    {
        // The stream reads through a string_view, and the interpreter keeps working from that
        // stream, so the text is copied into a member that outlives this call. A caller's
        // temporary string is therefore fine.
        m_text = script;
        m_in = std::make_unique<NimStrStream>(std::string_view(m_text));
        mgr = std::make_unique<PageScriptMgr>(m_in.get(), host);
        // The script is run to its end before the window is fetched, so a test receives it with
        // its pages in place.
        mgr->Run();
        window = mgr->Window();
        return window;
    }

    // Finds an element by page and tag. The result is null when the page does not exist, when no
    // element has the tag, or when the element is not a T; tests rely on this to show that
    // something is absent.
    template <typename T> T* On(int page, const char* tag)
    {
        NimRegPage* p = window->Page(page);
        return p ? dynamic_cast<T*>(p->FindByTag(FieldTag(std::string_view(tag)))) : nullptr;
    }

    // Calls the handler directly with the window as its own sender. Nothing is queued on this
    // path, so the new page can be checked on the next line.
    void Command(int code) { window->HandleEvent(window, code, 0); }

    // A fresh status file and settings for every test: the window saves when it goes.
    testsupport::TempEnv env;
    // Declared after env and so destroyed before it.
    TestWizardHost host;
    std::unique_ptr<PageScriptMgr> mgr;
    RegWind* window = nullptr;

private:
    std::string m_text;
    std::unique_ptr<NimStrStream> m_in;
};

TEST_F(RegWindTest, WindowComesUpFramelessCentredOnPageZero)
{
    ASSERT_NE(Build(kNavigation), nullptr);
    EXPECT_EQ(window->PageCount(), 5);
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    EXPECT_EQ(window->size(), QSize(640, 460));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Page(0)->isVisible());
    EXPECT_FALSE(window->Page(1)->isVisible());
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Halving both centres forgives a one-pixel rounding difference: 398 and 399 both give 199.
    EXPECT_EQ(window->geometry().center().x() / 2, area.center().x() / 2);
    // The title is that of page 0, not the "Test Wizard" given to the window itself.
    EXPECT_EQ(window->windowTitle(), "Welcome");
}

// The flags value 0x30000 asks for both effects at once. The page is titled "_", which leaves the
// window's own title standing, unlike "Welcome" in the test before.
TEST_F(RegWindTest, WindowFlagsKeepItOnTopOrHidden)
{
    Build(">WIND HOLD 0 0 320 200 0x30000 Quiet\n>PAGE -P0 0 0 320 200 0 _\n>END\n");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(320, 200));
    EXPECT_EQ(window->windowTitle(), " Quiet"); // the title stands as written after the flags
}

TEST_F(RegWindTest, StepsAreClampedOrIgnoredAtTheEnds)
{
    Build(kNavigation);
    struct Step {
        int command;
        int expected;
    };
    // Each step starts from the page the previous one left. From page 3 a forward two would reach
    // 5 and is held at the last page, 4; a plain next from there does nothing. At the front,
    // previous and back two both stay on 0.
    const Step steps[] = {
        { RegWind::kCmdPrevious, 0 },
        { RegWind::kCmdBackTwo, 0 },
        { RegWind::kCmdForwardTwo, 2 },
        { RegWind::kCmdStepNext, 3 },
        { RegWind::kCmdForwardTwo, 4 },
        { RegWind::kCmdNext, 4 },
        { RegWind::kCmdBackTwo, 2 },
        { RegWind::kCmdStepPrevious, 1 },
        { RegWind::kCmdPrevious, 0 },
    };
    for (const Step& s : steps) {
        Command(s.command);
        EXPECT_EQ(window->CurrentPageIndex(), s.expected) << s.command;
    }
}

TEST_F(RegWindTest, RuleFollowsTheToggleBothWays)
{
    Build(kNavigation);
    // With the toggle off the rule picks its second number, page 1.
    Command(RegWind::kCmdFollowRule);
    EXPECT_EQ(window->CurrentPageIndex(), 1);
    Command(RegWind::kCmdPrevious);
    QTest::mouseClick(On<TestToggle>(0, "rbtc"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(On<TestToggle>(0, "rbtc")->GetValue(), 1);
    // The same rule now picks its first number, page 2, because the toggle is on.
    Command(RegWind::kCmdFollowRule);
    EXPECT_EQ(window->CurrentPageIndex(), 2);
    // The marketing page goes back by the same rule, through its hidden copy of the toggle.
    Command(RegWind::kCmdNext);
    ASSERT_EQ(window->CurrentPageIndex(), 3);
    // Nobody clicked this copy: it took its value from the record when page 3 opened, as both
    // toggles share the tag "rbtc". Without that, the rule below would go to page 1.
    EXPECT_EQ(On<TestToggle>(3, "rbtc")->GetValue(), 1);
    Command(RegWind::kCmdFollowRule);
    EXPECT_EQ(window->CurrentPageIndex(), 2);
}

TEST_F(RegWindTest, ValuesTypedOnOnePageShowOnTheNext)
{
    Build(kNavigation);
    Command(RegWind::kCmdNext);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Ada");
    Command(RegWind::kCmdNext);
    // Leaving page 1 collects its values and opening page 2 fills the element with the same tag,
    // so the name appears without being typed again.
    EXPECT_EQ(On<TestEdit>(2, "FNAM")->text(), "Ada");
    EXPECT_EQ(window->UserFields().GetString(FieldTag(std::string_view("FNAM"))), "Ada");
    EXPECT_EQ(window->PageValues().GetString(FieldTag(std::string_view("FNAM"))), "Ada");
    // Decorations never reach the record; the toggle's own tag does.
    EXPECT_EQ(window->UserFields().Find(FieldTag(std::string_view("-P1"))), nullptr);
    EXPECT_NE(window->UserFields().Find(FieldTag(std::string_view("rbtc"))), nullptr);
}

TEST_F(RegWindTest, FirstVisitFillRules)
{
    // Three edits receive the same saved value but differ in their default flag. PLAN, without a
    // flag, is filled on the first visit; NOFI, with 0x200, stays empty; REST, with 0x8000, is
    // filled only if the restore flag is set.
    for (bool restore : { false, true }) {
        SCOPED_TRACE(restore);
        if (window)
            host.DestroyWindow(window);
        Build(">WIND HOLD 0 0 640 460 0 T\n>PAGE -P0 0 0 640 460 0 zero\n"
              ">PAGE -P1 0 0 640 460 0 one\n"
              ">EDIT PLAN 10 10 100 20\n"
              ">DEFAULTFLAG 0x200\n>EDIT NOFI 10 40 100 20\n"
              ">DEFAULTFLAG 0x8000\n>EDIT REST 10 70 100 20\n>DEFAULTFLAG 0\n>END\n");
        // Set before page 1 is first opened, since the flag matters only on the first visit.
        window->SetRestoreFlag(restore);
        for (const char* tag : { "PLAN", "NOFI", "REST" })
            window->SetFieldIn('P', FieldTag(std::string_view(tag)), "saved");
        Command(RegWind::kCmdNext);
        EXPECT_EQ(On<TestEdit>(1, "PLAN")->text(), "saved");
        EXPECT_EQ(On<TestEdit>(1, "NOFI")->text(), "");
        EXPECT_EQ(On<TestEdit>(1, "REST")->text(), restore ? "saved" : "");
        // Later visits fill every element; what reaches "U" reaches the pages at the next move.
        Command(RegWind::kCmdPrevious);
        window->SetFieldIn('U', FieldTag(std::string_view("NOFI")), "again");
        window->SetFieldIn('U', FieldTag(std::string_view("REST")), "again");
        Command(RegWind::kCmdNext);
        // The flags no longer count on the second visit, so NOFI and REST are filled whatever the
        // restore flag says.
        EXPECT_EQ(On<TestEdit>(1, "NOFI")->text(), "again");
        EXPECT_EQ(On<TestEdit>(1, "REST")->text(), "again");
    }
}

TEST_F(RegWindTest, ABrokenConstraintHoldsThePageOnlyGoingForward)
{
    Build(kNavigation);
    RequiredField required;
    Command(RegWind::kCmdNext);
    // The constraint sits on the edit of page 1, the page the wizard is on, so the next forward
    // step has to pass it.
    On<TestEdit>(1, "FNAM")->SetConstraint(&required);
    // An empty string sends no keys, so the field stays empty and the constraint stays broken.
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "");
    Command(RegWind::kCmdNext);
    EXPECT_EQ(window->CurrentPageIndex(), 1);
    // Going back is allowed with the field still empty, so a user is never locked in on a page
    // they cannot complete.
    Command(RegWind::kCmdPrevious);
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    Command(RegWind::kCmdNext);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Grace");
    Command(RegWind::kCmdNext);
    EXPECT_EQ(window->CurrentPageIndex(), 2);
}

TEST_F(RegWindTest, LanguageSwitchIsDeferredReloadsAndKeepsTheRecord)
{
    // The script's name ends in the last word of the selector's text: "English FR" leads to
    // PAGESFR. "Deutsch DE", tried further down, has no script here.
    host.scripts["PAGESFR"] = ">PAGE -FR0 0 0 640 460 0 Bienvenue\n"
                              ">EDIT -Lng 10 10 100 20 Francais FR\n"
                              ">PAGE -FR1 0 0 640 460 0 Personnel\n"
                              ">EDIT FNAM 10 10 100 20\n"
                              ">END\n";
    Build(">WIND HOLD 0 0 640 460 0 T\n"
          ">PAGE -P0 0 0 640 460 0 Welcome\n>EDIT -Lng 10 10 100 20 English FR\n"
          ">PAGE -P1 0 0 640 460 0 Personal\n>EDIT FNAM 10 10 100 20\n"
          ">PAGE -P2 0 0 640 460 0 More\n>END\n");
    auto* selector = On<TestEdit>(0, "-Lng");
    Command(RegWind::kCmdNext);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Ada");
    Command(RegWind::kCmdPrevious);

    window->HandleEvent(selector, evChoiceMade, 1);
    EXPECT_EQ(window->PageCount(), 3); // not before the command has returned
    // Lets the postponed switch run. The page count then falls from the three English pages to the
    // two French ones.
    QCoreApplication::processEvents();
    ASSERT_EQ(window->PageCount(), 2);
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    EXPECT_EQ(window->windowTitle(), "Bienvenue");
    // Constraints belong to the script that set them up, so the host is asked once to clear them
    // for the switch.
    EXPECT_EQ(host.constraintClears, 1);
    Command(RegWind::kCmdNext);
    // The name was typed on an English page that is gone by now; it shows on the French one
    // because the record outlives the pages.
    EXPECT_EQ(On<TestEdit>(1, "FNAM")->text(), "Ada");

    // A language without a script keeps the pages there are.
    Command(RegWind::kCmdPrevious);
    // The selector is looked up again, because the pointer fetched before the switch belonged to a
    // page that has been replaced.
    On<TestEdit>(0, "-Lng")->setText("Deutsch DE");
    window->HandleEvent(On<TestEdit>(0, "-Lng"), evChoiceMade, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->PageCount(), 2);
    EXPECT_EQ(window->Page(0)->GetTag(), FieldTag(std::string_view("-FR0")));
}

TEST_F(RegWindTest, ScriptTextRunsOnTheCurrentPageAndReturnsToIt)
{
    // When the script ends, the interpreter's current page is the last one built, page 4, while
    // the wizard shows page 0. Moving to page 2 makes three different pages, so a mix-up between
    // them would be noticed.
    Build(kNavigation);
    Command(RegWind::kCmdForwardTwo);
    window->RunScriptText(">EDIT XTRA 10 100 100 20\n");
    EXPECT_EQ(window->CurrentPageIndex(), 2);
    ASSERT_NE(On<TestEdit>(2, "XTRA"), nullptr);
    EXPECT_EQ(On<TestEdit>(0, "XTRA"), nullptr);
    EXPECT_EQ(mgr->CurrentPage(), window->Page(4)); // the interpreter's own page is given back
}

TEST_F(RegWindTest, EscapeRunsTheCancelCommandOnlyWhenOneIsSet)
{
    Build(kNavigation);
    // No cancel command is set yet, so Escape must do nothing; a plain QDialog would close here.
    // Return is checked too, for it must not move the wizard on.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->QuitPosted());
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(window->CurrentPageIndex(), 0);

    window->SetCancelCommand(RegWind::kCmdQuit);
    // The answer has to be set before the key is sent, because the cancel command asks its
    // question while keyClick is still running.
    m_cancelAnswer.Set(CancelRegMgr::Choice::RegisterNow);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->QuitPosted()); // "Register Now" goes back to the wizard
    m_cancelAnswer.Set(CancelRegMgr::Choice::NeverRegister);
    QTest::keyClick(window, Qt::Key_Escape);
    m_cancelAnswer.Set(std::nullopt);
    EXPECT_TRUE(window->QuitPosted());
}

TEST_F(RegWindTest, FinishCollectsAndEndsTheProgram)
{
    Build(kNavigation);
    // Finish is sent from page 1 without leaving it, so the name can reach the record only if
    // finishing collects the current page itself.
    Command(RegWind::kCmdNext);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Lin");
    Command(RegWind::kCmdFinish);
    EXPECT_TRUE(window->QuitPosted());
    EXPECT_EQ(window->UserFields().GetString(FieldTag(std::string_view("FNAM"))), "Lin");
}

TEST_F(RegWindTest, MethodPageCodeIsStoredWhenTheWizardLeavesIt)
{
    Build(">WIND HOLD 0 0 640 460 0 T\n>PAGE -P0 0 0 640 460 0 zero\n"
          ">METHODPAGE -MTH 0 0 640 460 0 methods\n>WEBREGSITE https://register.verimont.example/\n"
          ">PAGE -P2 0 0 640 460 0 two\n>END\n");
    ASSERT_NE(window->GetMethodPage(), nullptr);
    EXPECT_EQ(window->GetMethodPage()->WebAddressCount(), 1);
    // The first step opens the method page and the second leaves it, which is when the code is
    // stored. No method was chosen here, and ";INT" is what the page gives by itself.
    Command(RegWind::kCmdNext);
    Command(RegWind::kCmdNext);
    EXPECT_EQ(window->UserFields().GetString(FieldTag(std::string_view(";MTH"))), ";INT");
}

TEST_F(RegWindTest, ExtraPagesEndTheScriptAtTwenty)
{
    std::string script = ">WIND HOLD 0 0 640 460 0 T\n";
    // The script asks for 25 pages, each with an edit whose number is 100 plus the page's. Pages 0
    // to 19 fit, so F119 is the last edit built. F120 follows the refused page, and must not end
    // up on page 19 instead.
    for (int i = 0; i < 25; ++i) {
        script += ">PAGE -P" + std::to_string(i) + " 0 0 640 460 0 p\n";
        script += ">EDIT F" + std::to_string(100 + i) + " 10 10 100 20\n";
    }
    Build(script + ">END\n");
    EXPECT_EQ(window->PageCount(), RegWind::kMaxPages);
    EXPECT_NE(On<TestEdit>(19, "F119"), nullptr);
    EXPECT_EQ(On<TestEdit>(19, "F120"), nullptr);
    // Cutting the script short still leaves a working wizard, open on page 0 and able to move.
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    Command(RegWind::kCmdForwardTwo);
    EXPECT_EQ(window->CurrentPageIndex(), 2);
}

} // namespace

namespace {

TEST_F(RegWindTest, EveryPageRendersAtFullSize)
{
    Build(kNavigation);
    // When this variable is set it names a folder, and the pictures are also saved there as
    // page0.png and so on. The checks do not depend on it.
    QByteArray shots = qgetenv("BREVANT_SCREENSHOTS");
    for (int i = 0; i < window->PageCount(); ++i) {
        window->GotoPage(i);
        ASSERT_EQ(window->CurrentPageIndex(), i);
        QImage image = window->grab().toImage();
        EXPECT_EQ(image.size(), QSize(640, 460));
        if (!shots.isEmpty())
            image.save(QString("%1/page%2.png").arg(QString::fromLocal8Bit(shots)).arg(i));
    }
    // The personal page shows its edit: the picture is not one flat colour.
    window->GotoPage(1);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Ada Lovelace");
    QImage page = window->grab().toImage();
    // This point lies far from the edit and serves as the background colour. The loop then runs
    // along y = 20, through the edit that covers x 10 to 210 and y 10 to 30, and stops at the
    // first pixel that differs.
    QRgb background = page.pixel(600, 440);
    bool drawn = false;
    for (int x = 10; x < 210 && !drawn; ++x)
        drawn = page.pixel(x, 20) != background;
    EXPECT_TRUE(drawn);
}

} // namespace

namespace {

using testsupport::ChannelWindow;

// The register page is index 1 and "-BYB", named as the success page, is index 2. The PROD header
// gives the status its key, so the outcome is read back from "RegStatus/LDGL".
const char* kRegistration = ">WIND HOLD 0 0 640 460 0x10000 Test Wizard\n"
                            ">SETHEADER MFGR VRMT\n>SETHEADER PROD LDGL\n>SETHEADER itcd LDGL-550\n"
                            ">PAGE -P0 0 0 640 460 0 Welcome\n"
                            ">PAGE -REG 0 0 640 460 0 Register\n>EDIT FNAM 10 10 100 20\n"
                            ">PAGE -BYB 0 0 640 460 0 Thanks\n"
                            ">PAGE -XTR 0 0 640 460 0 Extra\n"
                            ">REGSUCCESSPAGE -BYB\n>END\n";

// Notes the events broadcast to it.
class Listener : public NimWind {
public:
    std::vector<std::string> heard;
    // The event's parameter carries a pointer to a C string such as "RM". The text is copied at
    // once, so the list does not depend on how long the sender keeps it.
    int HandleEvent(NimWind*, int code, std::intptr_t param) override
    {
        if (code == RegWind::kEvRegistered)
            heard.push_back(reinterpret_cast<const char*>(param));
        return 0;
    }
};

TEST_F(RegWindTest, RegisterCallsTheChosenChannelAndRecordsTheOutcome)
{
    struct Case {
        const char* method; // nullptr: no ";MTH" at all
        bool answer;
        const char* call;
        char letter;
        bool result;
    };
    // A missing or unknown method falls back to the modem. Both printing methods record B. For
    // ";INT", ";FTP" and ";LID" no channel is called, and the letter is F although Register
    // returns true.
    const Case cases[] = {
        { nullptr, true, "modem", 'M', true },
        { ";MDR", false, "modem", 'F', false },
        { ";EMR", true, "email", 'E', true },
        { ";BRR", true, "print card", 'B', true },
        { ";FMR", true, "print fax", 'B', true },
        { ";BRR", false, "print card", 'F', false },
        { ";ZZZ", true, "modem", 'M', true },
        { ";INT", false, nullptr, 'F', true },
        { ";FTP", false, nullptr, 'F', true },
        { ";LID", false, nullptr, 'F', true },
        { ";NET", true, "internet", 'I', true },
        { ";NET", false, "internet", 'F', false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method ? c.method : "absent");
        if (window)
            host.DestroyWindow(window);
        Build(kRegistration);
        auto* channels = dynamic_cast<ChannelWindow*>(window);
        ASSERT_NE(channels, nullptr);
        channels->answer = c.answer;
        Listener listener;
        window->AddListener(&listener);
        // Opens the register page, so that staying on index 1 and moving to the success page at
        // index 2 can be told apart.
        Command(RegWind::kCmdNext);
        if (c.method)
            window->SetFieldIn('U', FieldTag(std::string_view(";MTH")), c.method);

        EXPECT_EQ(window->Register(), c.result);
        EXPECT_EQ(channels->calls,
            c.call ? std::vector<std::string> { c.call } : std::vector<std::string> {});
        EXPECT_EQ(window->LastResult(), c.letter);
        EXPECT_EQ(
            platform::Profile::ReadString("RegStatus/LDGL").substr(0, 1), std::string(1, c.letter));
        EXPECT_EQ(listener.heard, (std::vector<std::string> { std::string("R") + c.letter }));
        // The return value alone does not show that anything was sent: ";INT" returns true, yet no
        // channel was called, so the wizard stays on page 1 and does not count as registered.
        bool sent = c.call && c.answer;
        EXPECT_EQ(window->CurrentPageIndex(), sent ? 2 : 1); // the success page
        // A registered copy leaves without the Quit dialog.
        EXPECT_EQ(window->Registered(), sent);
        if (c.call) {
            // The window gives up its place on top while a channel works, so that a channel's own
            // dialogs are not covered, and has it back afterwards whether the attempt succeeded or
            // not.
            EXPECT_FALSE(channels->topmostDuringCall);
        }
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

// The success page shows the picture of the way the registration left, and only that one.
TEST_F(RegWindTest, TheSuccessPageShowsThePictureOfTheOutcome)
{
    // The pictures are replaced by edits with the same tags, since only the tag and the visibility
    // matter here.
    const char* script = ">WIND HOLD 0 0 640 460 0 Test Wizard\n"
                         ">SETHEADER MFGR VRMT\n>SETHEADER PROD LDGL\n"
                         ">PAGE -P0 0 0 640 460 0 Welcome\n"
                         ">PAGE -REG 0 0 640 460 0 Register\n"
                         ">PAGE -BYB 0 0 640 460 0 Thanks\n"
                         ">EDIT -OKE 0 0 10 10\n>EDIT -OKS 0 0 10 10\n"
                         ">EDIT -OKB 0 0 10 10\n>EDIT -OKI 0 0 10 10\n>EDIT -OKM 0 0 10 10\n"
                         ">PAGE -XTR 0 0 640 460 0 Extra\n"
                         ">REGSUCCESSPAGE -BYB\n>END\n";
    struct Case {
        const char* method;
        Delivery email;
        const char* shown;
    };
    // ";EMR" appears twice because its picture depends on the delivery: "-OKE" when the mail was
    // sent, "-OKS" when it was saved for the user to send. Both count as success for Register.
    const Case cases[] = {
        { ";MDR", Delivery::Sent, "-OKM" },
        { ";EMR", Delivery::Sent, "-OKE" },
        { ";EMR", Delivery::SavedToSend, "-OKS" },
        { ";BRR", Delivery::Sent, "-OKB" },
        { ";FMR", Delivery::Sent, "-OKB" },
        { ";NET", Delivery::Sent, "-OKI" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.shown);
        if (window)
            host.DestroyWindow(window);
        Build(script);
        auto* channels = dynamic_cast<ChannelWindow*>(window);
        channels->answer = true;
        channels->emailDelivery = c.email;
        Command(RegWind::kCmdNext);
        window->SetFieldIn('U', FieldTag(std::string_view(";MTH")), c.method);
        ASSERT_TRUE(window->Register());
        ASSERT_EQ(window->CurrentPageIndex(), 2);
        // Goes through all five tags, so a wrong picture left visible fails the test just as a
        // missing one does.
        for (const char* tag : { "-OKM", "-OKE", "-OKS", "-OKB", "-OKI" })
            EXPECT_EQ(On<TestEdit>(2, tag)->isVisible(), std::string_view(tag) == c.shown) << tag;
    }
}

// A server's value for a field the current page does not show goes to the page that shows it,
// and is never taken into the record.
TEST_F(RegWindTest, TheServersNumberIsShownOnTheThankYouPageAndNotRecorded)
{
    // dlpr is on both pages and RGNO only on the second. That gives both cases while page 0 is
    // shown: a value for the current page, and one for a page still to come.
    Build(">WIND HOLD 0 0 640 460 0 Test Wizard\n"
          ">PAGE -REG 0 0 640 460 0 Register\n>EDIT dlpr 0 0 100 20 _\n"
          ">PAGE -BYB 0 0 640 460 0 Thanks\n>VALUECAPTION RGNO 0 40 300 18 Your number:\n"
          ">EDIT dlpr 0 0 100 20 _\n>END\n");
    auto* number = On<NimValueCaption>(1, "RGNO");
    ASSERT_NE(number, nullptr);
    for (auto [tag, value] : { std::pair { "RGNO", "100042" }, { "dlpr", "9," } }) {
        const Field field(FieldTag(std::string_view(tag)), value);
        window->SetServerValue(field.GetTag(), field, 0);
    }
    // The field the current page shows is set there alone, as the server's commands always did.
    EXPECT_EQ(On<TestEdit>(0, "dlpr")->GetValueText(), "9,");
    EXPECT_EQ(On<TestEdit>(1, "dlpr")->GetValueText(), "");

    Command(RegWind::kCmdNext);
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    EXPECT_TRUE(number->isVisible());
    EXPECT_EQ(number->text(), "Your number: 100042");
    // The second page received this value from the ordinary carrying over of fields during the
    // move, not from the server's command.
    EXPECT_EQ(On<TestEdit>(1, "dlpr")->GetValueText(), "9,");
    // Collects the page that shows the number. A caption that took part in collecting would put
    // RGNO into the lists checked below.
    ASSERT_TRUE(window->CollectPage(false));
    const FieldTag tag(std::string_view("RGNO"));
    EXPECT_FALSE(window->UserFields().Find(tag));
    EXPECT_FALSE(window->PageValues().Find(tag));
}

TEST_F(RegWindTest, ModemRegistrationMovedByTheServerIsRecordedButNotASuccess)
{
    Build(kRegistration);
    auto* channels = dynamic_cast<ChannelWindow*>(window);
    channels->answer = true;
    channels->serverMoves = true;
    Command(RegWind::kCmdNext);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Ada");
    // Brings the typed name into the record, from which the modem channel is handed its copy.
    ASSERT_TRUE(window->CollectPage(false));
    // Two results are kept apart here: the modem call went through and is recorded as M, but
    // because the server moved the wizard Register returns false and the success page is not
    // opened.
    EXPECT_FALSE(window->Register());
    EXPECT_EQ(window->LastResult(), 'M');
    EXPECT_EQ(window->CurrentPageIndex(), 1);
    EXPECT_EQ(channels->modemRecord.GetString(FieldTag(std::string_view("FNAM"))), "Ada");
    // The product packet carries every header for the session.
    ASSERT_NE(window->ProductPacket(), nullptr);
    FieldList headers;
    // Unpacks the product packet into a header list, so the check reads what would travel and not
    // the window's own headers.
    ReadFields(*window->ProductPacket(), nullptr, &headers, 0);
    EXPECT_EQ(headers.GetString(FieldTag(std::string_view("itcd"))), "LDGL-550");
    EXPECT_TRUE(window->ProductPacket()->IsValid(true));
}

TEST_F(RegWindTest, TheRegisteredItemIsRecordedOnceAndTheStatusFileSaved)
{
    Build(kRegistration);
    auto* channels = dynamic_cast<ChannelWindow*>(window);
    channels->answer = true;
    window->SetFieldIn('U', FieldTag(std::string_view(";MTH")), ";EMR");
    Command(RegWind::kCmdNext);
    Command(RegWind::kCmdRegister);
    ASSERT_NE(window->ProductRecord(), nullptr);
    // The first registration copies the itcd header into rgit of the product record.
    EXPECT_EQ(window->ProductRecord()->GetString(FieldTag(std::string_view("rgit"))), "LDGL-550");
    // Changing the header and registering again shows that rgit is written once: it keeps
    // "LDGL-550", while the saved itcd follows the header to "OTHER".
    window->SetFieldIn('H', FieldTag(std::string_view("itcd")), "OTHER");
    // The first registration moved on to the success page, so this goes back to the register page
    // for the second one.
    Command(RegWind::kCmdPrevious);
    Command(RegWind::kCmdRegister);
    EXPECT_EQ(window->ProductRecord()->GetString(FieldTag(std::string_view("rgit"))), "LDGL-550");

    // A new RegFile reads the stored file, so these checks cover what was really saved and not
    // what the window holds in memory.
    RegFile saved;
    ASSERT_TRUE(saved.Load());
    FieldList* product = saved.FindOrCreateProduct(
        FieldTag(std::string_view("VRMT")), FieldTag(std::string_view("LDGL")));
    EXPECT_EQ(product->GetString(FieldTag(std::string_view("itcd"))), "OTHER");
    EXPECT_EQ(saved.GeneralFields().GetString(FieldTag(std::string_view(";MTH"))), ";EMR");
}

TEST_F(RegWindTest, PagesOpenWithWhatAnEarlierRunSaved)
{
    Build(kRegistration);
    Command(RegWind::kCmdNext);
    QTest::keyClicks(On<TestEdit>(1, "FNAM"), "Grace");
    Command(RegWind::kCmdNext);
    // Destroying the window is what saves its values, as closing the program would. The pointer is
    // cleared so that it cannot be destroyed a second time.
    host.DestroyWindow(window);
    window = nullptr;

    Build(kRegistration);
    EXPECT_TRUE(window->RestoreFlag()); // the same product saved last
    Command(RegWind::kCmdNext);
    EXPECT_EQ(On<TestEdit>(1, "FNAM")->text(), "Grace");
}

} // namespace

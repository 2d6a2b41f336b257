/*
 * Runs small scripts through the page interpreter and compares the calls it makes on its host. The
 * fixture builds a stream and an interpreter from the script text, and the recording host turns
 * the calls into lines of text in the order they arrive. Tests compare either the whole log or the
 * lines that start with a given call name. The interpreter stays alive after the run, so a test
 * can ask for its current page, font or lists, or run more text through it.
 */
#include "script/PageScriptMgr.h"

#include "platform/MessageBox.h"
#include "script/ElementLine.h"
#include "script/NimFont.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"
#include "script/RecordingHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RecordingHost;
using Lines = std::vector<std::string>;

class PageScriptMgrTest : public ::testing::Test {
protected:
    // String tables are shared by the whole program, so one defined by an earlier test could
    // answer a lookup made here. Fonts are shared as well but are not cleared, which is why the
    // font tests use names of their own or count from a starting number.
    void SetUp() override { ClearStringTables(); }

    /// Runs the text as a script and returns the host's log.
    const Lines& Run(const std::string& text)
    {
        // The text is kept in a member because the stream is built on a view of it and the
        // interpreter holds the stream's address after Run returns.
        m_text = text;
        m_in = std::make_unique<NimStrStream>(std::string_view(m_text));
        m_mgr = std::make_unique<PageScriptMgr>(m_in.get(), host);
        m_mgr->Run();
        return host.log;
    }

    // Declared before the interpreter, so that it is destroyed after it.
    RecordingHost host;
    std::unique_ptr<PageScriptMgr> m_mgr;

private:
    std::string m_text;
    std::unique_ptr<NimStrStream> m_in;
};

// Keywords that need a window are ignored until this line has been read, so most scripts begin
// with it. It ends with a line end, so the next keyword starts a line of its own.
const char* kWindow = ">WIND HOLD 0 0 640 460 0 Title\n";

TEST_F(PageScriptMgrTest, PagesElementsAndGroupsHangUnderTheCurrentContainer)
{
    // The page becomes the container, then the group does until its ENDGROUP, after which the
    // hover button lands on the page again. The tabs in front of the keywords have no meaning.
    Run(std::string(kWindow)
        + ">PAGE -WEL 0 0 640 460 0 Welcome\n"
          "\t>GRAPHIC -BMP 0 0 0 WELC\n"
          "\t>GROUP FNDS 10 10 100 50 1 257\n"
          "\t\t>TOGGLEBUTTON rbtp 0 0 20 20 1 2000 0 BTN Personal\n"
          "\t\t>TOGGLEBUTTON rbtc 0 20 20 20 1 2000 0 BTN Company\n"
          "\t>ENDGROUP\n"
          "\t>HOVERBUTTON CONT 500 400 60 20 1 2011 CONT\n"
          "\t>RULE NXTC rbtc 2 1\n"
          ">END\n");
    EXPECT_EQ(host.log,
        (Lines {
            "CreateWindow HOLD 0 0 640 460 0 Title",
            "CreatePage 0 -WEL",
            "CreateGraphic -BMP in -WEL",
            "CreateGroup FNDS in -WEL",
            "CreateToggleButton rbtp in FNDS",
            "CreateToggleButton rbtc in FNDS",
            "EndGroup FNDS",
            "CreateHoverButton CONT in -WEL",
            "AddRule -WEL NXTC rbtc 2 1",
            "ShowFirstPage",
        }));
}

TEST_F(PageScriptMgrTest, NestedGroupsReceiveEndGroupAsTheLastGroupStays)
{
    Run(std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 x\n"
          ">BASICGROUP OUTR 0 0 10 10 1 0\n"
          ">MULTIGROUP INNR 0 0 10 10 1 0\n"
          ">ENDGROUP\n"
          ">CAPTION capA 0 0 1 1 text\n"
          ">ENDGROUP\n"
          ">CAPTION capB 0 0 1 1 text\n"
          ">END\n");
    // The second ENDGROUP closes OUTR, yet the host is handed INNR again, because the last group
    // made stays the one reported. The container does move outwards each time: capA goes into OUTR
    // after the first ENDGROUP and capB into the page after the second.
    EXPECT_EQ(host.Calls("EndGroup"), (Lines { "EndGroup INNR", "EndGroup INNR" }));
    EXPECT_EQ(host.Calls("CreateCaption"),
        (Lines { "CreateCaption capA in OUTR", "CreateCaption capB in -P1" }));
}

TEST_F(PageScriptMgrTest, SkipAndEndSkipDropEverythingBetweenThem)
{
    // Skipping does not nest. The second SKIP is itself skipped, the first ENDSKIP ends the whole
    // stretch, and so -P3 is made. The last ENDSKIP finds nothing to end and has no effect.
    Run(std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n"
          ">SKIP\n"
          ">PAGE -P2 0 0 640 460 0 two\n"
          "\t>EDIT FNAM 10 10 100 20 x\n"
          ">SETFIELD ABCD never\n"
          ">SKIP\n"
          ">ENDSKIP\n"
          ">PAGE -P3 0 0 640 460 0 three\n"
          ">ENDSKIP\n"
          ">END\n");
    EXPECT_EQ(host.Calls("CreatePage"), (Lines { "CreatePage 0 -P1", "CreatePage 0 -P3" }));
    EXPECT_TRUE(host.Calls("CreateEdit").empty());
    EXPECT_TRUE(host.Calls("SetFieldIn").empty());
}

TEST_F(PageScriptMgrTest, DefaultFlagAndTheFirstEditAfterEachPage)
{
    // The flag stays in force until the next DEFAULTFLAG: 0x2000 is 8192 for FNAM and LNAM, then 0
    // for ADD1 and, across the page change, for CITY. The group mark goes to the first edit of a
    // page, so FNAM and CITY have it and a change of flag does not bring it back.
    Run(std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n"
          ">DEFAULTFLAG 0x2000 commentary is discarded\n"
          ">EDIT FNAM 10 10 100 20 x\n"
          ">EDIT LNAM 10 40 100 20 x\n"
          ">DEFAULTFLAG 0\n"
          ">EDIT ADD1 10 70 100 20 x\n"
          ">PAGE -P2 0 0 640 460 0 two\n"
          ">EDIT CITY 10 10 100 20 x\n"
          ">END\n");
    EXPECT_EQ(host.Calls("CreateEdit"),
        (Lines {
            "CreateEdit FNAM in -P1 group=1 flags=8192",
            "CreateEdit LNAM in -P1 group=0 flags=8192",
            "CreateEdit ADD1 in -P1 group=0 flags=0",
            "CreateEdit CITY in -P2 group=1 flags=0",
        }));
}

// What a script sets for the elements after it belongs to its interpreter: a second one, as
// a checker makes per file, starts from nothing.
TEST(PageScriptMgrState, EachInterpreterKeepsItsOwnFlagsColourRectangleAndToggleStart)
{
    // Keeps a copy of the parsed lines, since the log leaves out the rectangle and shows the flags
    // and group mark for edits only.
    class LineHost : public RecordingHost {
    public:
        NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr) override
        {
            lines.push_back(line);
            return RecordingHost::CreateElement(line, mgr);
        }
        std::vector<ElementLine> lines;
    };
    // This script leaves every kind of state behind: a flag, a font colour, a started toggle group
    // and a last rectangle of 30 40 50 60. The second script sets none of them, so anything
    // carried over would show in its results.
    const std::string first = std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n>DEFAULTFLAG 0x2000\n>SETFONTCOLOR 9 8 7\n"
          ">TOGGLEBUTTON tgla 5 5 11 11 1 0 0 YEL A\n>TOGGLEBUTTON tglb 5 25 11 11 2 0 0 YEL B\n"
          ">CAPTION capA 30 40 50 60 A\n>FONT Tinted9 Arial 9 LC\n>END\n";
    const std::string second = std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n>TOGGLEBUTTON tglc 5 5 11 11 1 0 0 YEL C\n"
          ">EDIT FNAM +0 +0 +0 +0 x\n>FONT Untinted9 Arial 9 LC\n>END\n";
    LineHost one;
    LineHost two;
    // The interpreters run one after the other in the same process. State kept outside the
    // interpreter object would therefore reach the second run.
    for (auto [text, host] : { std::pair { &first, &one }, std::pair { &second, &two } }) {
        NimStrStream in(*text);
        PageScriptMgr mgr(&in, *host);
        mgr.Run();
    }
    ASSERT_EQ(one.lines.size(), 3u);
    EXPECT_TRUE(one.lines[0].groupStart);
    EXPECT_FALSE(one.lines[1].groupStart);
    EXPECT_EQ(one.lines[2].defaultFlags, 0x2000u);
    // The font manager outlives both interpreters and finds the first definition of a name, so the
    // two scripts need font names that differ from each other.
    EXPECT_EQ(NimFontMgr::Instance().FindFont("Tinted9")->Color(), (FontColor { 9, 8, 7 }));

    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_TRUE(two.lines[0].groupStart);
    EXPECT_EQ(two.lines[1].defaultFlags, 0u);
    // The relative forms build on the page read by this interpreter, not the caption before.
    EXPECT_EQ(two.lines[1].rect, (NimRect { 0, 0, 640, 460 }));
    EXPECT_EQ(NimFontMgr::Instance().FindFont("Untinted9")->Color(), (FontColor {}));
}

TEST_F(PageScriptMgrTest, FieldsAndHeadersTakeTrimmedTextAndUnderscoreIsEmpty)
{
    // SETFIELD reports list U and SETHEADER list H. A text of "_" makes no call at all, so neither
    // _CAL line shows up below. Blanks are trimmed at both ends, but the two inside "Ledger  Line"
    // stay.
    Run(std::string(kWindow)
        + ">SETFIELD _CAL _\n"
          ">SETHEADER VERS 0550\n"
          ">SETHEADER PRNM   Ledger  Line  \t\n"
          ">SETFIELD _CAL _\r\n"
          ">SETFIELD EMTY    \n"
          ">SETFIELD NEXT\n"
          ">SETHEADER MFGR VRMT\n"
          ">END\n");
    EXPECT_EQ(host.Calls("SetFieldIn"),
        (Lines {
            "SetFieldIn H VERS 0550",
            "SetFieldIn H PRNM Ledger  Line",
            // An empty rest of line takes the next line as text.
            "SetFieldIn U EMTY >SETFIELD NEXT",
            "SetFieldIn H MFGR VRMT",
        }));
}

TEST_F(PageScriptMgrTest, UnknownKeywordsAreIgnored)
{
    // Keywords are compared as whole words and with their case. REMHOVERBUTTON is not taken for
    // HOVERBUTTON, and the header in small letters leaves the later one to set PROD.
    Run(std::string(kWindow)
        + ">REMHOVERBUTTON QUIT 0 0 10 10 1 811 QUIT\n"
          ">setheader PROD lower\n"
          ">SETHEADER PROD LDGL\n"
          ">END\n");
    EXPECT_TRUE(host.Calls("CreateHover").empty());
    EXPECT_EQ(host.Calls("SetFieldIn"), (Lines { "SetFieldIn H PROD LDGL" }));
}

TEST_F(PageScriptMgrTest, ScriptWithoutEndEndsAtTheEndOfItsText)
{
    Run(std::string(kWindow) + ">SETHEADER PROD LDGL\n>PAGE -P1 0 0 640 460 0 one\n");
    EXPECT_EQ(host.Calls("CreatePage"), (Lines { "CreatePage 0 -P1" }));
    EXPECT_EQ(host.log.back(), "ShowFirstPage");
}

TEST_F(PageScriptMgrTest, TextAfterEndIsNeverRead)
{
    Run(std::string(kWindow) + ">END\n>SETHEADER PROD LDGL\n");
    EXPECT_TRUE(host.Calls("SetFieldIn").empty());
}

TEST_F(PageScriptMgrTest, LastKeywordFollowedOnlyByWhiteSpaceIsNotExecuted)
{
    // A last keyword needs something other than white space after it. Here only blanks, a tab and
    // line ends follow ENDGROUP, so the group is never reported as ended.
    Run(std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n>BASICGROUP GRP1 0 0 1 1 1 0\n>ENDGROUP \n\t\n");
    EXPECT_TRUE(host.Calls("EndGroup").empty());
    EXPECT_EQ(host.Calls("CreateBasicGroup").size(), 1u);
}

TEST_F(PageScriptMgrTest, MalformedNumberEndsTheScriptAtTheNextKeyword)
{
    Run(std::string(kWindow)
        + ">REMINDID 21x0\n"
          ">DEFAULTCANCELCMD oops\n"
          ">SETHEADER PROD LDGL\n"
          ">END\n");
    // "21x0" reads as 21 and is fine; "oops" is no number: the command reads 0 and the
    // script ends at the next keyword.
    EXPECT_EQ(host.Calls("SetCancel"), (Lines { "SetCancelTemplate 21", "SetCancelCommand 0" }));
    // The header comes after the bad number and is not reached, but the run still finishes by
    // showing the first page.
    EXPECT_TRUE(host.Calls("SetFieldIn").empty());
    EXPECT_EQ(host.log.back(), "ShowFirstPage");
}

TEST_F(PageScriptMgrTest, FontLineSwallowsTheNextFontKeyword)
{
    // Other tests may have defined fonts already, so only the difference can be checked.
    int before = NimFontMgr::Instance().Count();
    // The first FONT line lacks its two style letters, and the reader takes the next two
    // characters that are not white space, ">" and "F" of the following line. What is left of that
    // line no longer starts with a keyword, so System9 is never defined and Arial9 stays the
    // current font.
    Run(">FONT Arial9 Arial 9\n>FONT System9 System 9\n" + std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n>CAPTION capt 0 0 1 1 text\n>END\n");
    EXPECT_EQ(NimFontMgr::Instance().Count(), before + 1);
    NimFont* font = m_mgr->CurrentFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), "Arial9");
    EXPECT_EQ(font->FirstStyle(), '>');
    EXPECT_EQ(font->SecondStyle(), 'F');
    EXPECT_EQ(host.Calls("ApplyFont"), (Lines { "ApplyFont capt Arial9" }));
}

TEST_F(PageScriptMgrTest, FontsColourAndUseFont)
{
    // A colour applies to the fonts defined after it, so Red9 gets 255 0 128, and setting 0 0 0
    // brings Plain9 back to the default colour.
    Run(">SETFONTCOLOR 255 0 128 rest\n>FONT Red9 Arial_Black 9 RC\n>SETFONTCOLOR 0 0 0\n"
        ">FONT Plain9 Arial 9 LC\n"
        + std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n"
          ">USEFONT Red9\n>CAPTION cap1 0 0 1 1 text\n"
          ">USEFONT NoSuchFont\n>CAPTION cap2 0 0 1 1 text\n"
          ">USEFONT Plain9\n>HOVERBUTTON hov1 0 0 1 1 1 2 BMP\n>END\n");
    // An unknown name in USEFONT clears the current font instead of keeping Red9, so cap2 gets no
    // call. The hover button gets none either, although Plain9 is in force for it.
    EXPECT_EQ(host.Calls("ApplyFont"), (Lines { "ApplyFont cap1 Red9" }));
    NimFont* red = NimFontMgr::Instance().FindFont("Red9");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Face(), "Arial Black");
    EXPECT_EQ(red->Color(), (FontColor { 255, 0, 128 }));
    EXPECT_EQ(red->FirstStyle(), 'R');
    EXPECT_EQ(NimFontMgr::Instance().FindFont("Plain9")->Color(), (FontColor {}));
}

TEST_F(PageScriptMgrTest, PopupAndComboWithKnownAndUnknownLists)
{
    // An unknown list drops a popup with its whole line, including the ">CAPTION" inside it. A
    // combo is still made, just without a list, since its user can type a value.
    Run(">LIST Month\nJan\nFeb\n" + std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n"
          ">POPUP Month MNTH 0 0 10 10 1 0 0x8000 Month\n"
          ">POPUP Missing XXXX 0 0 10 10 1 0 0 >CAPTION inside the skipped line\n"
          ">COMBO Missing CMB1 0 0 10 10 1 0 0 text\n"
          ">COMBO Month CMB2 0 0 10 10 1 0 0 text\n"
          ">END\n");
    EXPECT_EQ(host.Calls("CreatePopup"), (Lines { "CreatePopup MNTH in -P1 list=Month/2" }));
    EXPECT_TRUE(host.Calls("CreateCaption").empty());
    EXPECT_EQ(host.Calls("CreateCombo"),
        (Lines { "CreateCombo CMB1 in -P1 list=none", "CreateCombo CMB2 in -P1 list=Month" }));
}

TEST_F(PageScriptMgrTest, WindowKeywordsBeforeWindAreIgnoredAndASecondWindIsToo)
{
    // The header, page and caption come before there is a window to hold them, and they are
    // dropped rather than kept for later. The second WIND does not replace the first.
    Run(">SETHEADER PROD LDGL\n>PAGE -P0 0 0 640 460 0 zero\n>CAPTION cap0 0 0 1 1 t\n"
        + std::string(kWindow) + ">WIND OTHR 0 0 10 10 0 Other\n>END\n");
    EXPECT_EQ(host.Calls("CreateWindow").size(), 1u);
    EXPECT_TRUE(host.Calls("SetFieldIn").empty());
    EXPECT_TRUE(host.Calls("CreatePage").empty());
    EXPECT_TRUE(host.Calls("CreateCaption").empty());
}

TEST_F(PageScriptMgrTest, WindowSettingsAndModemPage)
{
    // The first SETPHONES has no modem page to go to and is dropped, while the second reaches
    // -REG. For SETMAIL, "N" with more text after it turns mail off, and "YES" makes no call.
    Run(std::string(kWindow)
        + ">SETMAIL N and the rest\n"
          ">SETMAIL YES\n"
          ">REMINDID 2100\n"
          ">REGSUCCESSPAGE -BYB\n"
          ">DEFAULTCANCELCMD 811\n"
          ">SETPHONES 1-800-555-0100 1-555-0100\n"
          ">MODEMPAGE -REG 0 0 640 460 0 Register\n"
          ">SETPHONES 1-800-555-0199 1-555-0199\n"
          ">CONSTRAINT FNAM 1 0 32\n"
          ">SETCONSTRAINT FNAM FNAM  \t\n"
          ">END\n");
    EXPECT_EQ(host.Calls("SetMailOption"), (Lines { "SetMailOption off" }));
    EXPECT_EQ(host.Calls("SetSuccessPageTag"), (Lines { "SetSuccessPageTag -BYB" }));
    EXPECT_EQ(host.Calls("SetPhoneNumbers"),
        (Lines { "SetPhoneNumbers -REG 1-800-555-0199 1-555-0199" }));
    // The 2 is the page kind of a modem page, where an ordinary page logs 0.
    EXPECT_EQ(host.Calls("CreatePage"), (Lines { "CreatePage 2 -REG" }));
    EXPECT_EQ(host.Calls("DefineConstraint"), (Lines { "DefineConstraint FNAM 1 0 32" }));
    EXPECT_EQ(host.Calls("SetConstraint"), (Lines { "SetConstraint FNAM FNAM" }));
    EXPECT_EQ(m_mgr->CurrentModemPage(), m_mgr->CurrentPage());
}

TEST_F(PageScriptMgrTest, SetPageAndReloadKeepTheWindow)
{
    // Reload puts the language after "PAGES" to find the script. This one has no WIND line, so its
    // page can only be made if the window of the first run is still in use.
    host.scripts["PAGESFR"] = ">LIST Mois\nJanvier\n>PAGE -FR1 0 0 640 460 0 un\n>END\n";
    Run(">LIST Month\nJan\n>STRINGTABLE CNST ENGL\n1 one\n" + std::string(kWindow)
        + ">PAGE -P1 0 0 640 460 0 one\n>END\n");
    NimWind* page = m_mgr->CurrentPage();
    // SetPage returns the page that was current before, so a caller can put it back. Without a
    // page the container falls back to the window, which in the recording host is the same address
    // under another type.
    EXPECT_EQ(m_mgr->SetPage(nullptr), page);
    EXPECT_EQ(m_mgr->CurrentContainer(), reinterpret_cast<NimWind*>(m_mgr->Window()));
    EXPECT_EQ(m_mgr->SetPage(page), nullptr);

    m_mgr->Reload("FR");
    // Lists and string tables of the old script are dropped before the new one is read, so Month
    // is gone and the lookup gives its default. The calls already in the log stay, which is why
    // both pages are counted below.
    EXPECT_EQ(m_mgr->FindList("Month"), nullptr);
    ASSERT_NE(m_mgr->FindList("Mois"), nullptr);
    EXPECT_EQ(LookupString("default", 1, "CNST"), "default");
    EXPECT_EQ(host.Calls("CreateWindow").size(), 1u);
    EXPECT_EQ(host.Calls("CreatePage"), (Lines { "CreatePage 0 -P1", "CreatePage 0 -FR1" }));

    // A language without a script reads as an empty one.
    m_mgr->Reload("XX");
    EXPECT_EQ(m_mgr->ListCount(), 0);
    EXPECT_EQ(host.log.back(), "ShowFirstPage");
}

TEST_F(PageScriptMgrTest, ServerTextRunsOnTheCurrentPage)
{
    Run(std::string(kWindow) + ">PAGE -P1 0 0 640 460 0 one\n>PAGE -P2 0 0 640 460 0 two\n>END\n");
    // Only the calls made by the second text are to be compared.
    host.log.clear();
    NimWind* second = m_mgr->CurrentPage();
    std::string text = ">CAPTION srvr 0 0 10 10 hello";
    NimStrStream in { std::string_view(text) };
    // The page is set before the extra text runs and put back after it, the order a caller needs
    // so that new elements land on the page it chose. The text has no END and no line end, and its
    // caption is made all the same.
    NimWind* previous = m_mgr->SetPage(second);
    m_mgr->Run(&in);
    m_mgr->SetPage(previous);
    EXPECT_EQ(host.log, (Lines { "CreateCaption srvr in -P2", "ShowFirstPage" }));
}

} // namespace

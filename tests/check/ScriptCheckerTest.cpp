/*
 * Checks ScriptChecker, which reads a page script with its translations and returns findings made
 * of file, line, severity and message. The bulk is a table: a case holds a script with a fault,
 * and a parameterized test runs it through CheckText and looks for the expected finding. Script
 * builds nearly all of those texts around a small frame that by itself gives no findings, so line
 * numbers in the table depend on that frame. Separate tests run the edition's own scripts and fix
 * the text and JSON forms of a finding.
 */
#include "ScriptChecker.h"
#include "platform/Resources.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using check::Finding;
using check::ScriptChecker;
using check::ScriptSource;
using check::Severity;

constexpr bool kInternational = std::string_view(BREVANT_EDITION) == "intl";

// The lookup given to the checker: a suffix such as FR becomes the resource PAGESFR, and nullopt
// says that there is no script for that language.
std::optional<ScriptSource> EditionLanguage(const std::string& suffix)
{
    std::optional<std::string_view> text = platform::Resources::Text("PAGES" + suffix);
    if (!text)
        return std::nullopt;
    return ScriptSource { "PAGES" + suffix, std::string(*text) };
}

// A translation, when given, is the script of the language "XX".
std::vector<Finding> CheckText(const std::string& text, const std::string& translation = {})
{
    testsupport::TempEnv env;
    // Answers XX from the given translation and passes other suffixes to the edition's resources.
    // With no translation XX goes there too, so an empty string cannot stand for an empty script.
    auto languages = [&](const std::string& suffix) -> std::optional<ScriptSource> {
        if (suffix == "XX" && !translation.empty())
            return ScriptSource { "PAGESXX", translation };
        return EditionLanguage(suffix);
    };
    // The main script goes by the name "test", which is also the default of Case::file; change one
    // and the other must follow.
    return ScriptChecker(ScriptSource { "test", text }, languages).Check();
}

std::string Listing(const std::vector<Finding>& findings)
{
    std::string all;
    for (const Finding& f : findings)
        all += check::FormatFinding(f) + "\n";
    return all;
}

int Errors(const std::vector<Finding>& findings)
{
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
        [](const Finding& f) { return f.severity == Severity::Error; }));
}

// Two pages that go forward and back; every case below adds one fault to it.
std::string Script(const std::string& before, const std::string& first,
    const std::string& second = {}, const std::string& wind = ">WIND HOLD 0 0 640 460 0 Test\n")
{
    return before + wind
        + ">PAGE -ONE 0 0 640 460 0 One\n"
          ">HOVERBUTTON -CBT 558 405 66 46 3002 2001 CONT\n"
        + first
        + ">PAGE -TWO 0 0 640 460 0 Two\n"
          ">HOVERBUTTON -PBT 478 405 66 46 3001 2000 PREV\n"
        + second + ">END\n";
}

TEST(ScriptChecker, TheFrameOfTheCasesChecksClean)
{
    // Baseline for the table: if the frame gave findings of its own, a case could pass on one of
    // them.
    std::vector<Finding> findings = CheckText(Script("", ""));
    EXPECT_TRUE(findings.empty()) << Listing(findings);
}

TEST(ScriptChecker, TheShippedScriptsCheckWithoutErrors)
{
    std::string_view pages = platform::Resources::Text("PAGES").value_or("");
    // A missing resource becomes an empty text above, and this stops the test before it checks
    // nothing.
    ASSERT_FALSE(pages.empty());
    testsupport::TempEnv env;
    // Kept in a variable because Languages is asked after Check has run.
    ScriptChecker checker(ScriptSource { "PAGES", std::string(pages) }, EditionLanguage);
    std::vector<Finding> findings = checker.Check();
    EXPECT_EQ(Errors(findings), 0) << Listing(findings);
    if (kInternational) {
        // The French script is reached through the language selector, as the wizard reaches it.
        EXPECT_EQ(checker.Languages(), (std::vector<std::string> { "EN", "FR" }));
        // The French script must yield at least one finding here, which shows that it was
        // examined. As errors are ruled out above, it has to be something milder, so removing the
        // last warning from that script makes this expectation fail.
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
            return f.file == "PAGESFR";
        })) << Listing(findings);
        // Every message the program shows has its French words, whole tables included.
        EXPECT_FALSE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
            return f.file == "PAGESFR" && f.message.find("not translated") != std::string::npos;
        })) << Listing(findings);
        std::string_view french = platform::Resources::Text("PAGESFR").value_or("");
        testsupport::TempEnv again;
        std::vector<Finding> alone
            = ScriptChecker(ScriptSource { "PAGESFR", std::string(french) }, EditionLanguage)
                  .Check();
        EXPECT_EQ(Errors(alone), 0) << Listing(alone);
    }
}

// One broken script and the finding it must produce. The trailing members have defaults, so a row
// that needs no translation stops after the message.
struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string script;
    // Counted from 1 in the file named below, which for a translation case is the translation.
    std::size_t line;
    Severity severity;
    // Compared as a substring, so the wording around it may change.
    const char* message;
    /// The script of the language "XX", which the main script's selector offers.
    std::string translation = {};
    const char* file = "test";
};

std::string Pages(int count)
{
    std::string pages;
    for (int i = 0; i < count; ++i)
        pages += ">PAGE -P" + std::to_string(10 + i) + " 0 0 640 460 0 P\n";
    return pages;
}

// This and the strings below must stay above kCases: globals in one source file are initialized in
// order of definition, and the table copies their text.
const std::string kRequiredList = ">LIST Colour\nRed\nGreen\n";

// The frame with a selector for the language "XX"; the translation is the frame's own.
const std::string kSelector = ">LIST Language\nEnglish EN\nTest XX\n";
// The popup refers to its list by the name Language, so this text goes together with kSelector.
const std::string kSelectorPopup = ">POPUP Language -Lng 356 256 180 20 3013 8790 4 English EN\n";
const std::string kTable = ">STRINGTABLE STAT ENGL\n1 Stop\n2 Go\n";

// Coordinates inside a group are relative to it: the button at 95 with width 11 ends at 106, past
// the group's width of 100. On a page, 600 plus 100 passes the right edge at 640, while 700 starts
// beyond it, which is the milder warning. Pages count from 0, so in a two-page script command
// 2005, naming page 2, has no target. Button pictures get a U after their name, NOPE being looked
// up as NOPEU. The NUL case needs its length of 36, or the text would end at the NUL.
const Case kCases[] = {
    { "UnknownKeyword", Script("", ">EDTI FNAM 10 10 100 20 _\n"), 4, Severity::Error,
        "unknown keyword \"EDTI\"" },
    { "ElementBeforeFirstPage",
        Script("", "", "", ">WIND HOLD 0 0 640 460 0 Test\n>CAPTION -CAP 10 10 100 20 Hi\n"), 2,
        Severity::Error, "CAPTION before the first PAGE" },
    { "WindowKeywordBeforeWind", Script(">SETHEADER PROD LDGL\n", ""), 1, Severity::Error,
        "SETHEADER before WIND" },
    { "MoreThanTwentyPages", Script("", Pages(19)), 23, Severity::Error, "more than 20 pages" },
    { "NumberThatDoesNotParse", Script("", ">EDIT FNAM 10 ten 100 20 _\n"), 4, Severity::Error,
        "not a number where EDIT needs one" },
    { "NumberClamped", Script("", "", "", ">WIND HOLD 0 0 640 99999 0 Test\n"), 1, Severity::Error,
        "number out of range" },
    { "WordCutAtItsBuffer", Script(">LIST " + std::string(60, 'L') + "\nRed\n", ""), 1,
        Severity::Warning, "cut there" },
    { "ListUsedButNotDefined", Script("", ">POPUP Colour CTRY 10 10 100 20 3020 8790 0 _\n"), 4,
        Severity::Error, "the list \"Colour\", which no LIST defines" },
    { "ListDefinedButNotUsed", Script(kRequiredList, ""), 1, Severity::Warning,
        "the list \"Colour\" is defined but" },
    { "FontUsedButNotDefined", Script("", ">USEFONT Arial10\n"), 4, Severity::Error,
        "the font \"Arial10\", which no FONT defines" },
    { "FontDefinedButNotUsed", Script(">FONT Unused Arial 9 LC\n", ""), 1, Severity::Warning,
        "the font \"Unused\" is defined but" },
    { "ConstraintUsedButNotDefined",
        Script("", ">EDIT FNAM 10 10 100 20 _\n>SETCONSTRAINT FNAM NAME\n"), 5, Severity::Error,
        "the constraint \"NAME\", which no CONSTRAINT defines" },
    { "ConstraintOnNoElement", Script(">CONSTRAINT NAME 1 0 32\n", ">SETCONSTRAINT FNAM NAME\n"), 5,
        Severity::Error, "the tag \"FNAM\", which no element carries" },
    { "ConstraintDefinedButNotUsed", Script(">CONSTRAINT NAME 1 0 32\n", ""), 1, Severity::Warning,
        "the constraint \"NAME\" is defined but" },
    { "StringTableNeverUsed", Script(">STRINGTABLE ABCD ENGL\n1 Hello\n", ""), 1, Severity::Warning,
        "no message comes from the table \"ABCD\"" },
    { "StringTableInAnotherLanguage", Script(">STRINGTABLE CNST FREN\n1 Remplir\n", ""), 1,
        Severity::Warning, "language \"FREN\" is never read" },
    { "MessageMissingInATranslation", Script(">STRINGTABLE STAT ENGL\n2 Abbrechen\n", ""), 1,
        Severity::Warning, "STAT 1 is not translated here" },
    { "PictureMissing", Script("", ">GRAPHIC -PIC 0 0 0 NOSUCH\n"), 4, Severity::Error,
        "the picture \"NOSUCH\" is not in the resources" },
    { "ButtonPictureMissing", Script("", ">HOVERBUTTON -LBT 92 405 66 46 3001 812 NOPE\n"), 4,
        Severity::Error, "the picture \"NOPEU\" is not in the resources" },
    { "PictureDamaged", Script("", ">GRAPHIC -PIC 0 0 0 BROKENU\n"), 4, Severity::Error,
        "the picture \"BROKENU\" is damaged: nothing is drawn" },
    { "ButtonPictureDamaged", Script("", ">HOVERBUTTON -LBT 92 405 66 46 3001 812 BROKEN\n"), 4,
        Severity::Error, "the picture \"BROKENU\" is damaged" },
    { "ElementPartlyOutsideThePage", Script("", ">EDIT FNAM 600 10 100 20 _\n"), 4, Severity::Error,
        "lies partly outside its page" },
    { "ElementWhollyOutsideThePage", Script("", ">EDIT FNAM 700 10 100 20 _\n"), 4,
        Severity::Warning, "lies wholly outside its page" },
    { "ElementOutsideItsGroup",
        Script("",
            ">GROUP SALU 10 10 100 20 3020 0\n>TOGGLEBUTTON -SL1 95 0 11 11 3021 0 0 YELMR "
            "Mr.\n>ENDGROUP\n"),
        5, Severity::Error, "partly outside its group \"SALU\"" },
    { "InteractiveElementsOverlap",
        Script("", ">EDIT FNAM 10 10 100 20 _\n>EDIT LNAM 50 15 100 20 _\n"), 5, Severity::Error,
        "\"LNAM\" overlaps \"FNAM\" (line 4)" },
    { "PublicTagTwiceOnAPage", Script("", ">EDIT FNAM 10 10 100 20 _\n>EDIT FNAM 10 40 100 20 _\n"),
        5, Severity::Error, "tag \"FNAM\" is used twice on this page (first on line 4)" },
    { "TagLongerThanFour", Script("", ">DATAHOLDER FNAMX _\n"), 4, Severity::Error,
        "tag longer than 4 characters" },
    { "TagShorterThanFour", Script("", ">DATAHOLDER FN\n>CMNT\n"), 4, Severity::Error,
        "tag shorter than 4 characters" },
    { "CommandNamesNoPage", Script("", ">HOVERBUTTON -NBT 478 405 66 46 3001 2005 PREV\n"), 4,
        Severity::Error, "command 2005 names page 2, which does not exist" },
    { "CommandOnTheLastPageGoesNowhere",
        Script("", "", ">HOVERBUTTON -CBT 558 405 66 46 3002 2001 CONT\n"), 6, Severity::Error,
        "command 2001 on the last page does nothing" },
    { "CommandHandledByNothing", Script("", ">HOVERBUTTON -NBT 478 405 66 46 3001 4242 PREV\n"), 4,
        Severity::Error, "command 4242 is handled by nothing" },
    { "MethodThatDoesNotExist",
        Script("",
            ">GROUP ;MTH 24 124 300 110 3050 257\n>TOGGLEBUTTON ;MDR 0 0 11 11 3051 0 1 RADGRN "
            ";XYZ\n>ENDGROUP\n"),
        5, Severity::Error, "the method \";XYZ\" does not exist" },
    { "RuleNamesNoPage",
        Script("",
            ">HOVERBUTTON -NBT 478 405 66 46 3001 2011 PREV\n>DATAHOLDER rbtc _\n>RULE NXTC rbtc 7 "
            "1\n"),
        6, Severity::Error, "the rule names page 7, which does not exist" },
    { "SuccessPageThatDoesNotExist", Script("", ">REGSUCCESSPAGE -BYB\n"), 4, Severity::Error,
        "REGSUCCESSPAGE names the page \"-BYB\", which does not exist" },
    { "CancelCommandHandledByNothing", Script("", ">DEFAULTCANCELCMD 4242\n"), 4, Severity::Error,
        "DEFAULTCANCELCMD 4242 is handled by nothing" },
    { "SkipWithoutEndSkip", Script("", "", ">SKIP\n"), 6, Severity::Error, "SKIP without ENDSKIP" },
    { "RequiredPopupWithARealFirstChoice",
        Script(kRequiredList + ">CONSTRAINT REQD 1 0 0\n",
            ">POPUP Colour COLR 10 10 100 20 3020 8790 0 _\n>SETCONSTRAINT COLR REQD\n"),
        8, Severity::Error, "the required popup \"COLR\" shows the real choice \"Red\"" },
    { "MaximumNeverEnforced", Script(">CONSTRAINT LONG 0 0 150\n", ""), 1, Severity::Warning,
        "maximum 150 is never enforced" },
    { "MaximumOverAField", Script(">CONSTRAINT HUGE 0 0 300\n", ""), 1, Severity::Error,
        "maximum 300 is over 255" },
    { "MinimumThatCanNeverBeMet", Script(">CONSTRAINT MUCH 0 120 0\n", ""), 1, Severity::Error,
        "minimum 120 can never be met" },
    { "NoPagesAtAll", ">WIND HOLD 0 0 640 460 0 Test\n>END\n", 1, Severity::Error,
        "the script makes no pages" },
    { "MinimumAboveMaximum", Script(">CONSTRAINT X 1 40 32\n", ""), 1, Severity::Error,
        "minimum 40 is above maximum 32" },
    { "FontWithoutItsStyle", Script(">FONT Arial9 Arial 9\n>USEFONT Arial9\n", ""), 1,
        Severity::Error, "FONT lacks an argument: the next line (line 2), \">USEFONT Arial9\"" },
    { "TranslationWithoutATable", Script(kSelector + kTable, kSelectorPopup), 1, Severity::Warning,
        "the string table \"STAT\" of test is missing here", Script(kSelector, kSelectorPopup),
        "PAGESXX" },
    { "TranslationWithoutAPage", Script(kSelector, kSelectorPopup), 1, Severity::Error,
        "the page \"-TWO\" of test is missing here",
        kSelector + ">WIND HOLD 0 0 640 460 0 Test\n>PAGE -ONE 0 0 640 460 0 One\n" + kSelectorPopup
            + ">END\n",
        "PAGESXX" },
    { "PictureNameTakenFromTheNextLine",
        Script("", ">GRAPHIC -PIC 0 0 0\n>HOVERBUTTON -LBT 92 405 66 46 3001 812 LATER\n"), 4,
        Severity::Error, "the next line's \">HOVERBUTTON\" was taken as the name" },
    { "NumberReadAsOctal", Script("", ">EDIT FNAM 10 0118 100 20 _\n"), 4, Severity::Error,
        "\"0118\" begins with 0 and is read as octal" },
    { "KeywordWithoutItsMarker",
        Script("", ">EDIT FNAM 10 10 100 20 _\nEDIT LNAM 10 40 100 20 _\n"), 5, Severity::Error,
        "begins with the keyword EDIT but has no '>'" },
    { "NulByte", Script("", std::string(">CAPTION -CAP 10 10 100 20 Hi\0there\n", 36)), 4,
        Severity::Error, "a NUL byte" },
    { "Utf8Text", Script("", ">CAPTION -CAP 10 10 100 20 Caf\xC3\xA9\n"), 4, Severity::Error,
        "UTF-8 text" },
    { "WindowLargerThanItsPages", Script("", "", "", ">WIND HOLD 0 0 800 600 0 Test\n"), 1,
        Severity::Error, "the window (800x600) is larger than its pages (640x460)" },
    { "NoMarkerInTheFile", std::string(10 * 1024 * 1024, 'x'), 1, Severity::Error,
        "the file holds no '>'" },
    { "LanguageWithoutAScript",
        Script(">LIST Language\nEnglish EN\nKlingon KL\n",
            ">POPUP Language -Lng 356 256 180 20 3013 8790 4 English EN\n"),
        7, Severity::Error, "the language \"Klingon KL\" has no script PAGESKL" },
};

// GoogleTest finds this by argument type when it prints a parameter; without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenScript : public ::testing::TestWithParam<Case> { };

TEST_P(BrokenScript, ReportsItsLineAndMessage)
{
    const Case& c = GetParam();
    std::vector<Finding> findings = CheckText(c.script, c.translation);
    // One finding has to match in file, line, severity and text together; further findings do not
    // fail the case.
    bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.file == c.file && f.line == c.line && f.severity == c.severity
            && f.message.find(c.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.message << "\ngot:\n"
                       << Listing(findings);
}

// The case names replace the default numbers, giving tests such as
// OneFaultEach/BrokenScript.ReportsItsLineAndMessage/UnknownKeyword to filter by.
INSTANTIATE_TEST_SUITE_P(OneFaultEach, BrokenScript, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ScriptChecker, FindingsReadAsFileLineSeverityMessage)
{
    // The literal is split after \xE7 because a hex escape takes in all the hex digits that
    // follow, and the a of "ais" is one.
    Finding finding { "PAGES", 12, Severity::Warning,
        "the list \"Fran\xE7"
        "ais\" is unused" };
    EXPECT_EQ(check::FormatFinding(finding),
        "PAGES:12: warning: the list \"Fran\xE7"
        "ais\" is unused");
    EXPECT_EQ(check::FormatFindingJson(finding),
        "{\"file\":\"PAGES\",\"line\":12,\"severity\":\"warning\",\"message\":\"the list "
        "\\\"Fran\\u00e7ais\\\" is unused\"}");
    // The suffix is the last word of a list entry, and an entry of one word is its own suffix.
    EXPECT_EQ(check::LanguageSuffix("Fran\xE7"
                                    "ais FR"),
        "FR");
    EXPECT_EQ(check::LanguageSuffix("DE"), "DE");

    // A binary file's control bytes reach no terminal as commands.
    Finding binary { "bin\x1b", 1, Severity::Error, "unknown keyword \"\x1b[2J\x7f\"" };
    // Quotes stay as they are in the text form; here just the control bytes 1B and 7F are
    // rewritten.
    EXPECT_EQ(
        check::FormatFinding(binary), "bin\\u001b:1: error: unknown keyword \"\\u001b[2J\\u007f\"");
}

} // namespace

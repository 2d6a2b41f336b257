/*
 * Runs a page script: it finds the word after each '>' marker, looks it up in the keyword table
 * and carries it out, mostly by having the ScriptHost create or change something. NextKeyword
 * drives the loop in Run, and Execute reads the arguments from the same stream. The window, page,
 * container, font and last group are remembered between keywords, so the order of the script
 * decides where an element goes and how it looks. Reload clears most of that state and runs the
 * script for a language.
 */
#include "script/PageScriptMgr.h"

#include "script/NimFont.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"
#include "script/ScriptHost.h"

#include <algorithm>

namespace {

// These two values are shared by all managers. The constructor and Reset turn relative coordinates
// back on, but neither touches the default flags.
std::uint32_t g_defaultFlags = 0;
bool g_relativeCoordinates = true;

// The readers keep one byte less than the limit, so a name holds at most 51 bytes.
constexpr int kNameLimit = 52;
constexpr int kTextLimit = 100;
constexpr int kConstraintNameLimit = 50;
constexpr int kDiscardLimit = 1000;
constexpr int kSetMailRestLimit = 200;

// The order must match kKeywords entry for entry, because the index found there is used directly
// as a Keyword. A new keyword goes into the same place in both.
enum Keyword {
    kList,
    kFont,
    kWind,
    kPage,
    kMethodPage,
    kModemPage,
    kUseFont,
    kCaption,
    kCheckBox,
    kRadioButton,
    kPushButton,
    kGraphic,
    kHoverButton,
    kToggleButton,
    kBasicGroup,
    kGroup,
    kMultiGroup,
    kEndGroup,
    kEdit,
    kPopup,
    kSetField,
    kSetHeader,
    kRule,
    kSetPhones,
    kConstraint,
    kSetConstraint,
    kWebRegSite,
    kUseList,
    kCombo,
    kCountryDialer,
    kDataHolder,
    kStringTable,
    kDefaultFlag,
    kSkip,
    kEndSkip,
    kRemindId,
    kClearButton,
    kHorizRule,
    kSetMail,
    kCmnt,
    kBox,
    kGetCommandLineHeaders,
    kRegSuccessPage,
    kSetFontColor,
    kFtpRedirectLoc,
    kDefaultCancelCmd,
    kEnd,
};

bool IsWhite(char c)
{
    return IsScriptWhite(static_cast<unsigned char>(c));
}

void TrimBoth(std::string& text)
{
    // Text made up of white space alone is erased completely here, and the loop below then has
    // nothing to do.
    auto first = std::find_if_not(text.begin(), text.end(), IsWhite);
    text.erase(text.begin(), first);
    while (!text.empty() && IsWhite(text.back()))
        text.pop_back();
}

} // namespace

// Matching is byte for byte, so a keyword in lower case is not found and gets index -1.
const std::array<std::string_view, 47> PageScriptMgr::kKeywords = {
    "LIST",
    "FONT",
    "WIND",
    "PAGE",
    "METHODPAGE",
    "MODEMPAGE",
    "USEFONT",
    "CAPTION",
    "CHECKBOX",
    "RADIOBUTTON",
    "PUSHBUTTON",
    "GRAPHIC",
    "HOVERBUTTON",
    "TOGGLEBUTTON",
    "BASICGROUP",
    "GROUP",
    "MULTIGROUP",
    "ENDGROUP",
    "EDIT",
    "POPUP",
    "SETFIELD",
    "SETHEADER",
    "RULE",
    "SETPHONES",
    "CONSTRAINT",
    "SETCONSTRAINT",
    "WEBREGSITE",
    "USELIST",
    "COMBO",
    "COUNTRYDIALER",
    "DATAHOLDER",
    "STRINGTABLE",
    "DEFAULTFLAG",
    "SKIP",
    "ENDSKIP",
    "REMINDID",
    "CLEARBUTTON",
    "HORIZRULE",
    "SETMAIL",
    "CMNT",
    "BOX",
    "GETCOMMANDLINEHEADERS",
    "REGSUCCESSPAGE",
    "SETFONTCOLOR",
    "FTPREDIRECTLOC",
    "DEFAULTCANCELCMD",
    "END",
};

PageScriptMgr::PageScriptMgr(NimStrStream* in, ScriptHost& host)
    : m_host(host)
    , m_in(in)
{
    g_relativeCoordinates = true;
}

PageScriptMgr::~PageScriptMgr() = default;

std::uint32_t PageScriptMgr::DefaultFlags()
{
    return g_defaultFlags;
}

void PageScriptMgr::SetDefaultFlags(std::uint32_t flags)
{
    g_defaultFlags = flags;
}

bool PageScriptMgr::RelativeCoordinates()
{
    return g_relativeCoordinates;
}

bool PageScriptMgr::NextKeyword(std::string& keyword, std::size_t& line)
{
    // A stream with the failure flag set passes this test but is caught by good() at the end, so
    // an argument read that fails in one keyword ends the whole run.
    if (!m_in || m_in->eof())
        return false;
    SkipToMarker(*m_in);
    // Taken right after the marker, so the line reported is that of the '>' even when the keyword
    // follows on a later line.
    line = m_in->Line();
    // ReadWord leaves its output alone when it finds no word, and the previous keyword would
    // otherwise remain.
    keyword.clear();
    ReadWord(*m_in, keyword, kKeywordLimit);
    // A keyword with nothing but white space after it ends the script unexecuted.
    SkipWhite(*m_in);
    return m_in->good();
}

void PageScriptMgr::Run(NimStrStream* in)
{
    if (in)
        m_in = in;
    // A run starts outside any skipped part and with no last group, but the page, container and
    // font carry over from an earlier run unless Reset came between.
    m_ended = false;
    m_skipping = false;
    m_pageStart = false;
    m_lastGroup = nullptr;

    std::string keyword;
    std::size_t line = 0;
    while (!m_ended && NextKeyword(keyword, line)) {
        int index = FindStringIndex(keyword, kKeywords);
        // The host is told before the keyword is carried out, and also about unknown keywords
        // (index -1) and skipped ones.
        m_host.KeywordFound(*this, keyword, index, m_skipping, line);
        if (m_skipping) {
            // While skipping, ENDSKIP is the one keyword acted on. An END in the skipped part does
            // not stop the script, and a second SKIP is not counted.
            if (index == kEndSkip)
                m_skipping = false;
            continue;
        }
        if (index >= 0)
            Execute(index);
    }
    // A stream handed in for one run is the caller's; it is never read again from here.
    if (in && m_in == in)
        m_in = nullptr;
    // This also happens when a failed read ended the script early.
    if (m_window)
        m_host.ShowFirstPage(m_window);
}

// Returns the page that was current, so that a caller can put it back later. Without a page, new
// elements go to the window's own element, or nowhere if there is no window.
NimWind* PageScriptMgr::SetPage(NimWind* page)
{
    NimWind* previous = m_page;
    m_page = page;
    if (page)
        m_container = page;
    else
        m_container = m_window ? m_host.WindowElement(m_window) : nullptr;
    return previous;
}

void PageScriptMgr::Reset()
{
    // Cleared before the owned stream is destroyed, since it may point to that stream. The window
    // is kept, so a WIND in a reloaded script creates no second one.
    m_in = nullptr;
    m_ownedIn.reset();
    m_page = nullptr;
    m_container = nullptr;
    m_modemPage = nullptr;
    m_font = nullptr;
    m_lastGroup = nullptr;
    m_lists.clear();
    ClearStringTables();
    g_relativeCoordinates = true;
}

void PageScriptMgr::Reload(std::string_view languageSuffix)
{
    Reset();
    std::string name = "PAGES";
    name.append(languageSuffix);
    // A language without a script reads as an empty one.
    std::string_view text = m_host.FindScript(name).value_or(std::string_view {});
    // The stream reads the host's bytes in place, so they must stay valid for as long as m_ownedIn
    // uses them.
    m_ownedIn = std::make_unique<NimStrStream>(text);
    m_in = m_ownedIn.get();
    Run();
}

const NimStringList* PageScriptMgr::FindList(std::string_view name) const
{
    // With two lists of the same name, the one defined first is found.
    for (const auto& list : m_lists) {
        if (list->GetName() == name)
            return list.get();
    }
    return nullptr;
}

void PageScriptMgr::DiscardRestOfLine(int limit)
{
    std::string rest;
    ReadLine(*m_in, rest, limit);
}

void PageScriptMgr::AfterElement(NimWind* element, bool takesFont)
{
    if (element && takesFont && m_font)
        m_host.ApplyFont(element, *m_font);
}

void PageScriptMgr::CreateElement(Creator create, bool takesFont)
{
    // Elements belong on a page; before the first one the script is faulty and they are dropped.
    if (!m_container)
        return;
    // Calls the host through the member pointer taken from the table in Execute. When an element
    // is dropped above, its arguments stay unread and NextKeyword passes over them on the way to
    // the next marker.
    AfterElement((m_host.*create)(*m_in, *this), takesFont);
}

void PageScriptMgr::MakePage(int kind)
{
    if (!m_window)
        return;
    PageKind pageKind = kind == kMethodPage ? PageKind::MethodPage
        : kind == kModemPage                ? PageKind::ModemPage
                                            : PageKind::Page;
    // Marks the next EDIT as the first on its page; see the EDIT case in Execute.
    m_pageStart = true;
    NimWind* page = m_host.CreatePage(pageKind, *m_in, *this);
    if (!page)
        return;
    // Reached only with a new page, so if the host makes none, the previous page and container
    // stay current.
    m_page = page;
    m_container = page;
    // Remembered separately, because SETPHONES may come after other pages have been started.
    if (pageKind == PageKind::ModemPage)
        m_modemPage = page;
}

void PageScriptMgr::SetTextField(char list)
{
    if (!m_window)
        return;
    std::string tagText;
    if (!ReadTagText(*m_in, tagText))
        return;
    std::string text;
    ReadLine(*m_in, text, kTextLimit);
    TrimBoth(text);
    // "_" stands for an empty text, and an empty text is not passed on, so neither form clears a
    // field that already has a value.
    if (text == "_")
        text.clear();
    if (!text.empty())
        m_host.SetFieldIn(m_window, list, FieldTag(std::string_view(tagText)), text);
}

void PageScriptMgr::Execute(int keyword)
{
    NimStrStream& in = *m_in;
    // The elements made from their arguments alone, in or out of the current font.
    static constexpr struct {
        int keyword;
        Creator create;
        bool takesFont;
    } kElements[] = {
        { kCaption, &ScriptHost::CreateCaption, true },
        { kCheckBox, &ScriptHost::CreateCheckBox, true },
        { kRadioButton, &ScriptHost::CreateRadioButton, true },
        { kPushButton, &ScriptHost::CreatePushButton, true },
        { kGraphic, &ScriptHost::CreateGraphic, false },
        { kHoverButton, &ScriptHost::CreateHoverButton, false },
        { kToggleButton, &ScriptHost::CreateToggleButton, false },
        { kCountryDialer, &ScriptHost::CreateCountryDialer, true },
        { kDataHolder, &ScriptHost::CreateDataHolder, false },
        { kClearButton, &ScriptHost::CreateClearButton, true },
        { kHorizRule, &ScriptHost::CreateHorizRule, false },
        { kBox, &ScriptHost::CreateBox, false },
    };
    // Elements that need nothing but their arguments are handled by this table; the switch covers
    // keywords that change the manager's state or need more preparation.
    for (const auto& element : kElements) {
        if (element.keyword == keyword) {
            CreateElement(element.create, element.takesFont);
            return;
        }
    }

    switch (keyword) {
    case kList:
        // The list reads its own items and stops before a '>' in the first column, which leaves
        // that marker for NextKeyword.
        m_lists.push_back(std::make_unique<NimStringList>(in));
        break;
    case kFont:
        m_font = NimFontMgr::Instance().Define(in);
        break;
    case kWind:
        // Once a window exists, a further WIND has no effect.
        if (!m_window)
            m_window = m_host.CreateWindow(in, *this);
        break;
    case kPage:
    case kMethodPage:
    case kModemPage:
        MakePage(keyword);
        break;
    case kUseFont: {
        std::string name;
        ReadWord(in, name, kNameLimit);
        m_font = NimFontMgr::Instance().FindFont(name);
        break;
    }
    case kBasicGroup:
    case kGroup:
    case kMultiGroup: {
        if (!m_container)
            break;
        Creator create = keyword == kBasicGroup ? &ScriptHost::CreateBasicGroup
            : keyword == kGroup                 ? &ScriptHost::CreateGroup
                                                : &ScriptHost::CreateMultiGroup;
        // The new group becomes the container, so the elements that follow go inside it until
        // ENDGROUP.
        if (NimWind* group = (m_host.*create)(in, *this)) {
            m_lastGroup = group;
            m_container = group;
        }
        break;
    }
    case kEndGroup:
        // Nesting is kept only through the parent links; the last group is not restored.
        if (m_lastGroup)
            m_host.EndGroup(m_lastGroup);
        // Moves the container up one level; if the host reports no parent, it stays where it is.
        if (m_container) {
            if (NimWind* parent = m_host.ParentOf(m_container))
                m_container = parent;
        }
        break;
    case kEdit: {
        bool groupStart = m_pageStart;
        // Cleared even when there is no container, so just the first EDIT after a page keyword
        // gets groupStart as true.
        m_pageStart = false;
        if (m_container)
            AfterElement(m_host.CreateEdit(in, *this, groupStart), true);
        break;
    }
    case kPopup: {
        std::string listName;
        ReadWord(in, listName, kNameLimit);
        const NimStringList* list = FindList(listName);
        // A popup cannot be made without its list, so the line is discarded. COMBO differs: it
        // passes a null list on to the host.
        if (!list) {
            DiscardRestOfLine(kDiscardLimit);
            break;
        }
        if (m_container)
            AfterElement(m_host.CreatePopup(in, *this, *list), true);
        break;
    }
    case kSetField:
        SetTextField('U');
        break;
    case kSetHeader:
        SetTextField('H');
        break;
    case kRule: {
        std::string rule;
        ReadLine(in, rule, kTextLimit);
        if (m_page)
            m_host.AddRule(m_page, rule);
        break;
    }
    case kSetPhones: {
        std::string tollFree;
        std::string direct;
        ReadWord(in, tollFree, kNameLimit);
        ReadWord(in, direct, kNameLimit);
        // The numbers go to the latest MODEMPAGE, which need not be the current page.
        if (m_modemPage)
            m_host.SetPhoneNumbers(m_modemPage, tollFree, direct);
        break;
    }
    case kConstraint:
        m_host.DefineConstraint(in);
        break;
    case kSetConstraint: {
        if (!m_window)
            break;
        std::string tagText;
        if (!ReadTagText(in, tagText))
            break;
        std::string name;
        ReadLine(in, name, kConstraintNameLimit);
        while (!name.empty() && IsWhite(name.back()))
            name.pop_back();
        // Trailing white space is removed first, so it does not become part of the name. The page
        // may still be null here, since only the window was checked.
        m_host.SetConstraint(m_window, m_page, FieldTag(std::string_view(tagText)), name);
        break;
    }
    case kWebRegSite: {
        std::string address;
        ReadWord(in, address, kTextLimit);
        if (m_window)
            m_host.AddWebAddress(m_window, address);
        break;
    }
    case kUseList:
        break;
    case kCombo: {
        std::string listName;
        ReadWord(in, listName, kNameLimit);
        if (m_container)
            AfterElement(m_host.CreateCombo(in, *this, FindList(listName)), true);
        break;
    }
    case kStringTable:
        DefineStringTable(in);
        break;
    case kDefaultFlag: {
        std::int32_t flags = 0;
        ReadInt(in, flags);
        DiscardRestOfLine(kDiscardLimit);
        // An unreadable number stores 0. Hexadecimal is accepted, so "0x10" gives 16, and -1 turns
        // on all 32 bits.
        g_defaultFlags = static_cast<std::uint32_t>(flags);
        break;
    }
    case kSkip:
        // Takes effect in Run, which stops calling Execute until it meets ENDSKIP.
        m_skipping = true;
        break;
    case kEndSkip:
        m_skipping = false;
        break;
    case kRemindId: {
        std::int32_t id = 0;
        ReadInt(in, id);
        DiscardRestOfLine(kDiscardLimit);
        if (m_window)
            m_host.SetCancelTemplate(m_window, id);
        break;
    }
    case kSetMail: {
        std::string option;
        ReadWord(in, option, kTextLimit);
        DiscardRestOfLine(kSetMailRestLimit);
        // A capital N anywhere in the word turns the option off; other words change nothing.
        if (m_window && option.find('N') != std::string::npos)
            m_host.SetMailOption(m_window, false);
        break;
    }
    // The comment is passed over by the search for the next marker, so a '>' inside it would be
    // taken as the start of a keyword.
    case kCmnt:
        break;
    case kGetCommandLineHeaders:
        if (m_window)
            m_host.MergeHeaders(m_window, m_commandLineHeaders);
        break;
    case kRegSuccessPage: {
        SkipWhite(in);
        std::string tagText;
        if (ReadTagText(in, tagText) && m_window)
            m_host.SetSuccessPageTag(m_window, FieldTag(std::string_view(tagText)));
        break;
    }
    case kSetFontColor: {
        std::int16_t red = 0;
        std::int16_t green = 0;
        std::int16_t blue = 0;
        ReadShort(in, red);
        ReadShort(in, green);
        ReadShort(in, blue);
        DiscardRestOfLine(kDiscardLimit);
        // The signed values are reinterpreted as unsigned, so -1 becomes 65535. A component that
        // cannot be read is 0, and the colour is set all the same.
        SetFontColor(static_cast<std::uint16_t>(red), static_cast<std::uint16_t>(green),
            static_cast<std::uint16_t>(blue));
        break;
    }
    case kFtpRedirectLoc: {
        SkipWhite(in);
        std::string location;
        ReadLine(in, location, kTextLimit);
        if (m_window)
            m_host.SetFtpRedirect(m_window, location);
        break;
    }
    case kDefaultCancelCmd: {
        SkipWhite(in);
        std::int32_t command = 0;
        ReadInt(in, command);
        DiscardRestOfLine(kDiscardLimit);
        if (m_window)
            m_host.SetCancelCommand(m_window, command);
        break;
    }
    case kEnd:
        // Run checks this before it looks for another keyword, so the text after END is not read.
        m_ended = true;
        break;
    default:
        break;
    }
}

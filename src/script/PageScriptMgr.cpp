/*
 * Interprets a page script: Run takes keyword after keyword from the stream, reports each to the
 * host and passes the known ones outside a skipped part to Execute. Execute sends element keywords
 * through CreateElement and offers the rest to ExecuteStructure, ExecuteWindowSetting and
 * ExecuteDefinition in that order. The handlers read their own arguments from m_in; what they
 * leave unread is passed over when NextKeyword skips to the next marker. Window, page, container,
 * font and lists outlast a run, so a second script builds on the first until Reset clears all of
 * these but the window.
 */
#include "script/PageScriptMgr.h"

#include "script/NimFont.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"
#include "script/ScriptHost.h"

#include "script/ReadLimits.h"

#include <algorithm>

namespace {

bool IsWhite(char c)
{
    // Plain char may be signed: a byte such as 0xE9 would arrive as -23 without the cast, and with
    // it arrives as 233.
    return IsScriptWhite(static_cast<unsigned char>(c));
}

void TrimBoth(std::string& text)
{
    auto first = std::find_if_not(text.begin(), text.end(), IsWhite);
    text.erase(text.begin(), first);
    while (!text.empty() && IsWhite(text.back()))
        text.pop_back();
}

} // namespace

PageScriptMgr::PageScriptMgr(NimStrStream* in, ScriptHost& host)
    : m_host(host)
    , m_in(in)
{
}

// Defined here because the header only declares NimStrStream and NimStringList, and the unique_ptr
// members need the complete types to destroy them.
PageScriptMgr::~PageScriptMgr() = default;

bool PageScriptMgr::NextKeyword(std::string& keyword, std::size_t& line)
{
    if (!m_in || m_in->eof())
        return false;
    SkipToMarker(*m_in);
    // Taken after the skip and before the word is read, so the host is told where the keyword
    // itself stands.
    line = m_in->Line();
    keyword.clear();
    ReadWord(*m_in, keyword, readlimit::kWord);
    // A keyword with nothing but white space after it ends the script unexecuted.
    SkipWhite(*m_in);
    return m_in->good();
}

void PageScriptMgr::Run(NimStrStream* in)
{
    if (in)
        m_in = in;
    // Only the state of a single run starts afresh. The current page, container and font stay, so
    // server text run later can add to the page that is current.
    m_ended = false;
    m_skipping = false;
    m_pageStart = false;
    m_lastGroup = nullptr;

    std::string keyword;
    std::size_t line = 0;
    while (!m_ended && NextKeyword(keyword, line)) {
        const KeywordInfo* info = FindKeyword(keyword);
        // The host hears of unknown and skipped words too, which is why this comes before both
        // tests below.
        m_host.KeywordFound(*this, keyword, info, m_skipping, line);
        // Skipped parts do not nest: after SKIP, SKIP, ENDSKIP the script is executed again. An
        // END inside a skipped part does not end the run either.
        if (m_skipping) {
            if (info && info->keyword == Keyword::EndSkip)
                m_skipping = false;
            continue;
        }
        if (info)
            Execute(*info);
    }
    // A stream handed in for one run is the caller's; it is never read again from here.
    if (in && m_in == in)
        m_in = nullptr;
    if (m_window)
        m_host.ShowFirstPage(m_window);
}

NimWind* PageScriptMgr::SetPage(NimWind* page)
{
    NimWind* previous = m_page;
    m_page = page;
    // A new page also leaves any group that was open, since elements go to m_container and not to
    // m_page.
    if (page)
        m_container = page;
    else
        m_container = m_window ? m_host.WindowElement(m_window) : nullptr;
    return previous;
}

void PageScriptMgr::Reset()
{
    // The borrowed pointer is dropped before the stream it may point to is destroyed. The window
    // is kept, so a WIND in the reloaded script does not make a second one, and elements wait for
    // a new container.
    m_in = nullptr;
    m_ownedIn.reset();
    m_page = nullptr;
    m_container = nullptr;
    m_modemPage = nullptr;
    m_font = nullptr;
    m_lastGroup = nullptr;
    m_lists.clear();
    ClearStringTables();
    m_reader.SetRelativeForms(true);
}

void PageScriptMgr::Reload(std::string_view languageSuffix)
{
    Reset();
    std::string name = "PAGES";
    name.append(languageSuffix);
    // A language without a script reads as an empty one.
    std::string_view text = m_host.FindScript(name).value_or(std::string_view {});
    // m_ownedIn keeps the stream alive while m_in merely points at it; a stream handed to Run
    // stays with the caller instead.
    m_ownedIn = std::make_unique<NimStrStream>(text);
    m_in = m_ownedIn.get();
    Run();
}

const NimStringList* PageScriptMgr::FindList(std::string_view name) const
{
    // The first list of a name wins, so defining the name again does not replace the earlier list.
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

NimWind* PageScriptMgr::CreateElement(
    const KeywordInfo& info, const NimStringList* list, bool groupStart)
{
    // Elements belong on a page; before the first one the script is faulty and they are
    // dropped, their arguments unread.
    if (!m_container)
        return nullptr;
    // The line is read before the host is asked, so the stream has moved past the arguments even
    // if the host makes nothing.
    ElementLine line = m_reader.Read(info.keyword, *m_in);
    line.list = list;
    line.defaultFlags = m_defaultFlags;
    line.groupStart = groupStart;
    if (info.keyword == Keyword::ToggleButton) {
        // The first toggle button starts a group and later ones join it, whatever the caller
        // passed. Neither Run nor Reset clears m_toggleMade, so after a reload the first toggle
        // button does not start a group.
        line.groupStart = !m_toggleMade;
        m_toggleMade = true;
    }
    NimWind* element = m_host.CreateElement(line, *this);
    if (element && info.takesFont && m_font)
        m_host.ApplyFont(element, *m_font);
    return element;
}

void PageScriptMgr::MakePage(Keyword keyword)
{
    if (!m_window)
        return;
    PageKind pageKind = keyword == Keyword::MethodPage ? PageKind::MethodPage
        : keyword == Keyword::ModemPage                ? PageKind::ModemPage
                                                       : PageKind::Page;
    // Left for the first EDIT of the page, which takes the flag as its group start and clears it.
    m_pageStart = true;
    NimWind* page = m_host.CreatePage(pageKind, m_reader.Read(keyword, *m_in), *this);
    if (!page) {
        // A page the window cannot hold would leave its elements falling onto the page
        // before it; the script ends there instead.
        m_in->setFail();
        return;
    }
    m_page = page;
    m_container = page;
    // This stays set when ordinary pages follow, so a later SETPHONES still reaches the latest
    // modem page.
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
    ReadLine(*m_in, text, readlimit::kWord);
    TrimBoth(text);
    // A lone "_" stands for no text. With no text the host is not called, so the field keeps what
    // it had.
    if (text == "_")
        text.clear();
    if (!text.empty())
        m_host.SetFieldIn(m_window, list, FieldTag(std::string_view(tagText)), text);
}

void PageScriptMgr::SetConstraint()
{
    if (!m_window)
        return;
    std::string tagText;
    if (!ReadTagText(*m_in, tagText))
        return;
    std::string name;
    ReadLine(*m_in, name, readlimit::kConstraintName);
    // Only the end is trimmed here, unlike in SetTextField; an empty name is still passed on.
    // Before the first page m_page is null and the host gets it that way.
    while (!name.empty() && IsWhite(name.back()))
        name.pop_back();
    m_host.SetConstraint(m_window, m_page, FieldTag(std::string_view(tagText)), name);
}

void PageScriptMgr::Execute(const KeywordInfo& info)
{
    const Keyword keyword = info.keyword;
    // The list name comes first on these lines and has to be taken off before CreateElement reads
    // the remaining arguments.
    if (keyword == Keyword::Popup || keyword == Keyword::Combo) {
        std::string listName;
        ReadWord(*m_in, listName, readlimit::kName);
        const NimStringList* list = FindList(listName);
        // A popup without its list is not made; a combo is, empty.
        if (!list && keyword == Keyword::Popup)
            DiscardRestOfLine(readlimit::kDiscard);
        else
            CreateElement(info, list);
    } else if (keyword == Keyword::Edit) {
        const bool groupStart = m_pageStart;
        m_pageStart = false;
        CreateElement(info, nullptr, groupStart);
    } else if (keyword == Keyword::BasicGroup || keyword == Keyword::Group
        || keyword == Keyword::MultiGroup) {
        // Elements that follow go into the group until ENDGROUP or a new page. If the host makes
        // no group, the container stays and they land in the enclosing one.
        if (NimWind* group = CreateElement(info)) {
            m_lastGroup = group;
            m_container = group;
        }
    } else if (info.element) {
        CreateElement(info);
    } else if (!ExecuteStructure(keyword) && !ExecuteWindowSetting(keyword)) {
        ExecuteDefinition(keyword);
    }
}

bool PageScriptMgr::ExecuteStructure(Keyword keyword)
{
    switch (keyword) {
    case Keyword::Wind:
        // A further WIND has no effect once a window exists; its arguments stay unread.
        if (!m_window)
            m_window = m_host.CreateWindow(m_reader.Read(keyword, *m_in), *this);
        return true;
    case Keyword::Page:
    case Keyword::MethodPage:
    case Keyword::ModemPage:
        MakePage(keyword);
        return true;
    case Keyword::EndGroup:
        // Nesting is kept only through the parent links; the last group is not restored.
        if (m_lastGroup)
            m_host.EndGroup(m_lastGroup);
        // With group B inside group A on a page, the first ENDGROUP moves the container from B to
        // A and the second from A to the page, while the host is given B both times. Without a
        // parent the container stays put.
        if (m_container) {
            if (NimWind* parent = m_host.ParentOf(m_container))
                m_container = parent;
        }
        return true;
    case Keyword::Skip:
        m_skipping = true;
        return true;
    case Keyword::EndSkip:
        // While a skip is in force Run handles ENDSKIP itself, so this case is reached only when
        // the flag is already false.
        m_skipping = false;
        return true;
    case Keyword::End:
        m_ended = true;
        return true;
    default:
        return false;
    }
}

bool PageScriptMgr::ExecuteWindowSetting(Keyword keyword)
{
    NimStrStream& in = *m_in;
    std::string word;
    std::int32_t number = 0;
    switch (keyword) {
    case Keyword::SetField:
        SetTextField('U');
        return true;
    case Keyword::SetHeader:
        SetTextField('H');
        return true;
    case Keyword::SetConstraint:
        SetConstraint();
        return true;
    case Keyword::WebRegSite:
        // As in the cases below, the argument is read before the window is tested, so the stream
        // ends up in the same place with or without a window.
        ReadWord(in, word, readlimit::kWord);
        if (m_window)
            m_host.AddWebAddress(m_window, word);
        return true;
    case Keyword::RemindId:
        ReadInt(in, number);
        DiscardRestOfLine(readlimit::kDiscard);
        if (m_window)
            m_host.SetCancelTemplate(m_window, number);
        return true;
    case Keyword::SetMail:
        ReadWord(in, word, readlimit::kWord);
        DiscardRestOfLine(readlimit::kSetMailRest);
        // Only a capital N anywhere in the word has an effect: "NO" turns the option off, while
        // "no" or "YES" leaves it as it was.
        if (m_window && word.find('N') != std::string::npos)
            m_host.SetMailOption(m_window, false);
        return true;
    case Keyword::GetCommandLineHeaders:
        if (m_window)
            m_host.MergeHeaders(m_window, m_commandLineHeaders);
        return true;
    case Keyword::RegSuccessPage:
        SkipWhite(in);
        // The tag is read first in the condition, so it is consumed even when there is no window
        // to take it.
        if (ReadTagText(in, word) && m_window)
            m_host.SetSuccessPageTag(m_window, FieldTag(std::string_view(word)));
        return true;
    case Keyword::FtpRedirectLoc:
        SkipWhite(in);
        ReadLine(in, word, readlimit::kWord);
        if (m_window)
            m_host.SetFtpRedirect(m_window, word);
        return true;
    case Keyword::DefaultCancelCmd:
        SkipWhite(in);
        ReadInt(in, number);
        DiscardRestOfLine(readlimit::kDiscard);
        if (m_window)
            m_host.SetCancelCommand(m_window, number);
        return true;
    default:
        return false;
    }
}

void PageScriptMgr::ExecuteDefinition(Keyword keyword)
{
    NimStrStream& in = *m_in;
    switch (keyword) {
    case Keyword::List:
        m_lists.push_back(std::make_unique<NimStringList>(in));
        break;
    case Keyword::Font:
        // Defining a font also selects it: later elements that take a font get this one until
        // another FONT or USEFONT.
        m_font = NimFontMgr::Instance().Define(in, m_fontColor);
        break;
    case Keyword::UseFont: {
        std::string name;
        ReadWord(in, name, readlimit::kName);
        m_font = NimFontMgr::Instance().FindFont(name);
        break;
    }
    case Keyword::Rule: {
        std::string rule;
        ReadLine(in, rule, readlimit::kWord);
        // Rules go to the page even when a group is the current container.
        if (m_page)
            m_host.AddRule(m_page, rule);
        break;
    }
    case Keyword::SetPhones: {
        std::string tollFree;
        std::string direct;
        ReadWord(in, tollFree, readlimit::kName);
        ReadWord(in, direct, readlimit::kName);
        if (m_modemPage)
            m_host.SetPhoneNumbers(m_modemPage, tollFree, direct);
        break;
    }
    case Keyword::Constraint: {
        ConstraintLine line;
        // A line that cannot be read as a constraint does not reach the host.
        if (ReadConstraintLine(in, line))
            m_host.DefineConstraint(line);
        break;
    }
    case Keyword::StringTable:
        DefineStringTable(in);
        break;
    case Keyword::DefaultFlag: {
        std::int32_t flags = 0;
        ReadInt(in, flags);
        DiscardRestOfLine(readlimit::kDiscard);
        // The number is read as signed and kept bit for bit, so -1 sets all 32 flags.
        // CreateElement copies the value into each line, so elements already made do not change.
        m_defaultFlags = static_cast<std::uint32_t>(flags);
        break;
    }
    case Keyword::SetFontColor: {
        std::int16_t rgb[3] = {};
        for (std::int16_t& value : rgb)
            ReadShort(in, value);
        DiscardRestOfLine(readlimit::kDiscard);
        // The parts are read as signed 16-bit numbers but used as 0 to 65535, so a script's -1
        // becomes 65535.
        m_fontColor = { static_cast<std::uint16_t>(rgb[0]), static_cast<std::uint16_t>(rgb[1]),
            static_cast<std::uint16_t>(rgb[2]) };
        break;
    }
    default:
        // USELIST and CMNT do nothing.
        break;
    }
}

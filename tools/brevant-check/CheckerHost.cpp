/*
 * Turns the events of a script run into findings with line numbers. BeginScript clears what
 * belongs to one script, Watch attaches the host to the stream, and from then on a new keyword
 * first closes the one before it, because a keyword's effect can only be judged once it has been
 * carried out. The overrides that make or define things hand the work to the wizard's code and
 * record lines and uses beside it. EndScript closes the last keyword, reports what was defined but
 * not used, and lets go of the stream. Findings gather across scripts, since BeginScript leaves
 * them alone.
 */
#include "CheckerHost.h"

#include "ScriptText.h"
#include "app/RegWind.h"
#include "comms/CountryDialer.h"
#include "elements/Constraint.h"
#include "elements/NimRegPage.h"
#include "script/NimFont.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"
#include "script/ReadLimits.h"

#include <algorithm>
#include <cctype>

namespace check {

namespace {

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

} // namespace

CheckerHost::CheckerHost(LanguageFinder languages)
    : m_languages(std::move(languages))
{
}

void CheckerHost::BeginScript(const ScriptSource& source, bool reload)
{
    m_name = source.name;
    m_reload = reload;
    m_watched = nullptr;
    m_keyword.clear();
    m_created = false;
    m_failNoted = false;
    m_skipLine = 0;
    m_lines.clear();
    m_firstKeywordLine.clear();
    m_tableLines.clear();
    m_successPage = {};
    m_cancelCommand = {};
    m_lists.clear();
    m_fonts.clear();
    m_constraints.clear();
    // This runs last because Report stamps a finding with m_name, which must already be that of
    // the new script.
    CheckBytes(source.text, [this](std::size_t line, Severity severity, std::string message) {
        Report(line, severity, std::move(message));
    });
}

void CheckerHost::Watch(NimStrStream& in)
{
    // Only a pointer is kept, so the stream must stay alive until EndScript drops it.
    m_watched = &in;
    in.SetObserver(this);
}

void CheckerHost::Report(std::size_t line, Severity severity, std::string message)
{
    m_findings.push_back(Finding { m_name, line, severity, std::move(message) });
}

std::size_t CheckerHost::LineOf(const NimWind* element) const
{
    auto it = m_lines.find(element);
    return it == m_lines.end() ? 0 : it->second;
}

std::size_t CheckerHost::KeywordLine(const std::string& keyword) const
{
    auto it = m_firstKeywordLine.find(keyword);
    return it == m_firstKeywordLine.end() ? 0 : it->second;
}

std::optional<std::string_view> CheckerHost::FindScript(std::string_view name)
{
    std::string key(name);
    auto it = m_scriptTexts.find(key);
    if (it == m_scriptTexts.end()) {
        // What follows PAGES is the language suffix: PAGESFR asks the finder for FR. Other names
        // are found only if they are in the map already.
        if (key.rfind("PAGES", 0) != 0 || !m_languages)
            return std::nullopt;
        std::optional<ScriptSource> found = m_languages(key.substr(5));
        if (!found)
            return std::nullopt;
        // The map keeps the text because the caller gets only a view of it. Adding to a std::map
        // does not move its entries, so views handed out earlier stay valid when another language
        // is loaded.
        it = m_scriptTexts.emplace(key, std::move(found->text)).first;
    }
    return std::string_view(it->second);
}

std::string CheckerHost::WordAt(std::size_t position) const
{
    if (!m_watched || position > m_watched->size())
        return {};
    // A second stream reads the word, so the position of the watched one is not disturbed in the
    // middle of a run.
    NimStrStream words(m_watched->text().substr(position));
    std::string word;
    ReadWord(words, word, readlimit::kName);
    return word;
}

// Judges the open keyword by the state it left in the manager, so it has to run before the next
// keyword changes that state. FONT and LIST are entered here as not yet used; a list name defined
// twice keeps its first line, because emplace does not overwrite. An empty m_keyword means that
// nothing is open, and a second call does nothing.
void CheckerHost::CloseKeyword(PageScriptMgr& mgr)
{
    const std::string& k = m_keyword;
    if (k.empty())
        return;
    // Without a container no popup can be made whatever its list, so the list is blamed only when
    // there is one.
    if (k == "POPUP" && !m_created && mgr.CurrentContainer())
        Report(m_line, Severity::Error,
            "POPUP names the list " + Quoted(WordAt(m_arguments))
                + ", which no LIST defines: nothing is made");
    else if (k == "USEFONT" && !mgr.CurrentFont())
        Report(m_line, Severity::Error,
            "USEFONT names the font " + Quoted(WordAt(m_arguments))
                + ", which no FONT defines: elements keep their default font");
    else if (k == "FONT" && mgr.CurrentFont())
        m_fonts.emplace(mgr.CurrentFont(), std::pair { m_line, false });
    else if (k == "LIST" && mgr.ListCount() > 0)
        m_lists.emplace(mgr.ListAt(mgr.ListCount() - 1)->GetName(), std::pair { m_line, false });
    else if (k == "WEBREGSITE" && mgr.Window() && !mgr.Window()->GetMethodPage())
        Report(m_line, Severity::Error, "WEBREGSITE without a METHODPAGE before it has no effect");
    else if (k == "RULE" && !mgr.CurrentPage())
        Report(m_line, Severity::Error, "RULE before the first PAGE has no effect");
    else if (k == "SETPHONES" && !mgr.CurrentModemPage())
        Report(m_line, Severity::Error, "SETPHONES without a MODEMPAGE before it has no effect");
    m_keyword.clear();
}

// The order of steps matters. The gap is inspected while m_keyword, m_arguments and m_line still
// describe the previous keyword, then that keyword is closed, and only then are the members
// overwritten for the new one.
void CheckerHost::KeywordFound(PageScriptMgr& mgr, std::string_view keyword,
    const KeywordInfo* info, bool skipping, std::size_t line)
{
    if (m_watched && mgr.Input() == m_watched) {
        // The keyword's marker: the last '>' before the word.
        const std::size_t before
            = m_watched->position() > keyword.size() ? m_watched->position() - keyword.size() : 0;
        // The gap must end at this keyword's marker, or the keyword itself would count as stray
        // text. If WIND ends at position 20, before is 16, and the search runs back from there to
        // a '>' at 15.
        const std::size_t marker = m_watched->text().rfind('>', before);
        InspectGap(marker == std::string_view::npos ? before : marker);
    }
    // The manager can be reading another stream by now; the observer follows it, so that later
    // notes and positions refer to the text being read.
    if (mgr.Input() != m_watched) {
        m_watched = mgr.Input();
        if (m_watched)
            m_watched->SetObserver(this);
    }
    CloseKeyword(mgr);
    // A skipped keyword is not carried out. m_keyword stays empty after the close above, so the
    // next call finds no gap to inspect and nothing to judge.
    if (skipping) {
        if (keyword == "ENDSKIP")
            m_skipLine = 0;
        return;
    }
    m_keyword = std::string(keyword);
    m_line = line;
    // The stream stands just behind the keyword here, which is where its arguments begin; WordAt
    // and InspectGap start from this position.
    m_arguments = m_watched ? m_watched->position() : 0;
    m_created = false;
    // Later uses of the same keyword leave the first line in place.
    m_firstKeywordLine.emplace(m_keyword, line);

    // One chain, so a keyword gets at most one finding here: an element with neither page nor
    // window is reported for the page alone.
    if (!info) {
        Report(line, Severity::Error,
            "unknown keyword " + Quoted(keyword) + ": the line is passed over");
    } else if (keyword == "SKIP") {
        m_skipLine = line;
    } else if (keyword == "STRINGTABLE") {
        m_tableLines.push_back(line);
    } else if (info->element && !mgr.CurrentContainer()) {
        Report(line, Severity::Error,
            std::string(keyword) + " before the first PAGE: nothing is made");
    } else if (info->needsWindow && !mgr.Window()) {
        Report(line, Severity::Error,
            std::string(keyword) + " before WIND needs the window and is passed over");
    } else if (keyword == "WIND" && mgr.Window() && !m_reload) {
        // During a reload the window is there already, so a WIND is no surprise then.
        Report(line, Severity::Warning, "a second WIND is ignored");
    }
}

void CheckerHost::Noted(NimStrStream::Note note, std::size_t position, int limit)
{
    std::size_t line = m_watched ? m_watched->LineAt(position) : m_line;
    switch (note) {
    case NimStrStream::Note::TextCut:
        // The limit is one more than the characters kept: a limit of 100 is reported as 99.
        Report(line, Severity::Warning,
            "text longer than " + std::to_string(limit - 1) + " characters is cut there");
        return;
    case NimStrStream::Note::TagShort:
        Report(line, Severity::Error,
            "tag shorter than 4 characters: it takes the characters after it as they stand");
        return;
    case NimStrStream::Note::TagLong:
        Report(line, Severity::Error,
            "tag longer than 4 characters: the rest is read as the next argument");
        return;
    case NimStrStream::Note::OctalNumber:
        NoteOctal(position, line);
        return;
    case NimStrStream::Note::NumberUnreadable:
    case NimStrStream::Note::NumberClamped:
        break;
    }
    // Only the first failure counts: the script ends at the next keyword.
    if (m_failNoted)
        return;
    // EndScript looks at this flag too and then does not inspect the text behind the last keyword,
    // which the script no longer reached.
    m_failNoted = true;
    Report(line, Severity::Error,
        note == NimStrStream::Note::NumberClamped
            ? "number out of range: it is clamped and the script ends at the next keyword"
            : "not a number where " + m_keyword
                + " needs one: the script ends at the next keyword");
}

void CheckerHost::InspectGap(std::size_t end)
{
    // The lines after a list or a string table are its items; after END nothing is read.
    if (!m_watched || m_keyword.empty() || m_keyword == "LIST" || m_keyword == "STRINGTABLE"
        || m_keyword == "END")
        return;
    std::optional<StrayLine> stray = FindStrayLine(m_watched->text(), m_arguments, end, m_line);
    if (!stray)
        return;
    // A swallowed line is charged to the keyword that took it, while a line passed over as text is
    // reported where it stands.
    if (stray->swallowed)
        Report(m_line, Severity::Error,
            m_keyword + " lacks an argument: the next line (line " + std::to_string(stray->line)
                + "), " + Quoted(stray->text) + ", was read as part of it and is not carried out");
    else
        Report(stray->line, Severity::Error,
            "the line begins with the keyword " + stray->keyword
                + " but has no '>': it is passed over as text, and what follows it lands "
                  "elsewhere");
}

void CheckerHost::NoteOctal(std::size_t position, std::size_t line)
{
    std::string_view text = m_watched ? m_watched->text() : std::string_view {};
    std::size_t end = position;
    // Letters and digits are taken up to the first other character; a sign counts only in first
    // place.
    while (end < text.size()
        && (std::isalnum(static_cast<unsigned char>(text[end]))
            || (end == position && (text[end] == '+' || text[end] == '-'))))
        ++end;
    const std::string number(text.substr(position, end - position));
    // An 8 or 9 splits the number. 017 is read whole, as 15, and gives a warning; 018 is read as 1
    // with the 8 left for the next argument, and that is an error.
    const bool misread = number.find_first_of("89") != std::string::npos;
    Report(line, misread ? Severity::Error : Severity::Warning,
        Quoted(number) + " begins with 0 and is read as octal"
            + (misread ? ": the reading stops before its 8 or 9, which becomes the next number"
                       : ""));
}

void CheckerHost::EndScript(PageScriptMgr& mgr)
{
    if (m_watched && !m_failNoted
        && (m_watched->eof() || m_watched->position() >= m_watched->size())) {
        // A keyword with nothing after it ends the script unread; the gap ends at its marker.
        const std::size_t last = m_watched->text().rfind('>');
        // A '>' that is not behind m_arguments belongs to the last keyword or an earlier one, so
        // the gap then runs to the end of the text.
        InspectGap(last != std::string_view::npos && last > m_arguments ? last : m_watched->size());
    }
    // This comes before the loops below, because it may enter a last FONT or LIST into the tables
    // they go through.
    CloseKeyword(mgr);
    if (m_skipLine)
        Report(m_skipLine, Severity::Error,
            "SKIP without ENDSKIP: everything after it is passed over");
    for (const auto& [name, use] : m_lists) {
        if (!use.second)
            Report(use.first, Severity::Warning,
                "the list " + Quoted(name) + " is defined but no POPUP or COMBO shows it");
    }
    for (const auto& [font, use] : m_fonts) {
        if (!use.second)
            Report(use.first, Severity::Warning,
                "the font " + Quoted(font->GetName()) + " is defined but no element takes it");
    }
    for (const auto& [name, use] : m_constraints) {
        if (!use.second)
            Report(use.first, Severity::Warning,
                "the constraint " + Quoted(name) + " is defined but no SETCONSTRAINT uses it");
    }
    // Detaching comes before the pointer is dropped, so that the stream no longer calls this host
    // once the script is done.
    if (m_watched)
        m_watched->SetObserver(nullptr);
    m_watched = nullptr;
}

// A null element leaves m_created false, and that is how CloseKeyword learns that a POPUP made
// nothing.
NimWind* CheckerHost::Made(NimWind* element)
{
    if (element) {
        m_lines[element] = m_line;
        m_created = true;
    }
    return element;
}

void CheckerHost::SetSuccessPageTag(RegWind* window, const FieldTag& tag)
{
    // Tag and line are replaced together, so after a repeat both describe the last call.
    m_successPage = { tag, m_line };
    WizardHost::SetSuccessPageTag(window, tag);
}

void CheckerHost::SetCancelCommand(RegWind* window, int command)
{
    m_cancelCommand = { command, m_line };
    WizardHost::SetCancelCommand(window, command);
}

NimWind* CheckerHost::CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr)
{
    // The count is taken before the page is made, so the page reported is the first one beyond
    // kMaxPages. The window must exist here.
    if (mgr.Window()->PageCount() >= RegWind::kMaxPages) {
        Report(m_line, Severity::Error,
            "more than " + std::to_string(RegWind::kMaxPages)
                + " pages: the window holds no more and the script ends here");
        // The script counts as ended: later number failures are not reported, and EndScript leaves
        // the text behind this page alone.
        m_failNoted = true;
    }
    return Made(WizardHost::CreatePage(kind, line, mgr));
}

void CheckerHost::DefineConstraint(const ConstraintLine& line)
{
    Constraint* constraint = ::DefineConstraint(line);
    m_constraints.emplace(constraint->GetName(), std::pair { m_line, false });
    // Validation reads the first 99 characters of a value, and a field holds 255.
    constexpr std::int32_t kChecked = 99;
    constexpr std::int32_t kField = 255;
    std::int32_t maximum = constraint->GetMaximum();
    std::int32_t minimum = constraint->GetMinimum();
    // A maximum left at kDefaultMaximum is not judged. Otherwise the two limits are checked
    // separately: minimum 200 with maximum 150 gives an error for the minimum and a warning for
    // the maximum, and maximum 300 alone gives an error.
    if (maximum != Constraint::kDefaultMaximum && minimum > maximum)
        Report(m_line, Severity::Error,
            "minimum " + std::to_string(minimum) + " is above maximum " + std::to_string(maximum)
                + ": no value can pass, and the customer can never leave the page");
    else if (minimum > kChecked)
        Report(m_line, Severity::Error,
            "minimum " + std::to_string(minimum)
                + " can never be met: validation reads only the first 99 characters");
    if (maximum != Constraint::kDefaultMaximum && maximum > kField)
        Report(m_line, Severity::Error,
            "maximum " + std::to_string(maximum) + " is over 255: a field holds 255 characters");
    else if (maximum != Constraint::kDefaultMaximum && maximum > kChecked)
        Report(m_line, Severity::Warning,
            "maximum " + std::to_string(maximum)
                + " is never enforced: validation reads only the first 99 characters");
}

void CheckerHost::SetConstraint(
    RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name)
{
    // The constraint counts as used even if the tag turns out to be unknown, so a wrong tag does
    // not also bring the warning about an unused constraint.
    auto it = m_constraints.find(std::string(name));
    if (it != m_constraints.end())
        it->second.second = true;
    // m_constraints holds only what this script defined, so FindConstraint decides whether the
    // name exists.
    if (!FindConstraint(name))
        Report(m_line, Severity::Error,
            "SETCONSTRAINT names the constraint " + Quoted(name) + ", which no CONSTRAINT defines");
    else if (!window->FindByTag(tag))
        Report(m_line, Severity::Error,
            "SETCONSTRAINT names the tag " + Quoted(tag.ToString()) + ", which no element carries");
    WizardHost::SetConstraint(window, page, tag, name);
}

// Marks the list behind an element as used. A missing list is reported here for COMBO only; POPUP
// is judged in CloseKeyword by whether it made anything.
void CheckerHost::NoteListUse(const ElementLine& line)
{
    if (line.list) {
        auto it = m_lists.find(line.list->GetName());
        if (it != m_lists.end())
            it->second.second = true;
    } else if (line.keyword == Keyword::CountryDialer) {
        // The dialer shows the list that renames its countries.
        if (auto it = m_lists.find(CountryDialer::kNamesList); it != m_lists.end())
            it->second.second = true;
    } else if (line.keyword == Keyword::Combo) {
        Report(m_line, Severity::Error,
            "COMBO names the list " + Quoted(WordAt(m_arguments))
                + ", which no LIST defines: the combo is empty");
    }
}

NimWind* CheckerHost::CreateElement(const ElementLine& line, PageScriptMgr& mgr)
{
    // The use is noted whether or not an element comes of the line.
    NoteListUse(line);
    return Made(WizardHost::CreateElement(line, mgr));
}

void CheckerHost::ApplyFont(NimWind* element, const NimFont& font)
{
    // After a language reload USEFONT finds a name's first definition, from the script read
    // before; a font counts as taken when any font of its name is.
    for (auto& [defined, use] : m_fonts) {
        if (defined->GetName() == font.GetName())
            use.second = true;
    }
    WizardHost::ApplyFont(element, font);
}

} // namespace check

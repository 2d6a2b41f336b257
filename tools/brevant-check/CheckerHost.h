#pragma once

#include "ScriptChecker.h"
#include "app/WizardHost.h"
#include "script/NimStrStream.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class NimFont;
class Constraint;

namespace check {

/// The wizard's own host, watching what each keyword does: which line made which element,
/// what was defined and what was used. It builds exactly what the wizard builds.
class CheckerHost : public WizardHost, public NimStrStream::Observer {
public:
    explicit CheckerHost(LanguageFinder languages);

    /// The script about to be read; its findings carry its name.
    void BeginScript(const ScriptSource& source, bool reload);
    /// Listens to the stream the script is read from, from its first byte.
    void Watch(NimStrStream& in);
    /// Closes the last keyword and reports what the whole script left undone.
    void EndScript(PageScriptMgr& mgr);
    std::vector<Finding>& Findings() { return m_findings; }

    /// The line of the keyword that made an element; 0 for one the script did not make.
    std::size_t LineOf(const NimWind* element) const;
    std::size_t KeywordLine(const std::string& keyword) const;
    const std::vector<std::size_t>& TableLines() const { return m_tableLines; }
    const std::string& ScriptName() const { return m_name; }
    void Report(std::size_t line, Severity severity, std::string message);

    [[nodiscard]] std::optional<std::string_view> FindScript(std::string_view name) override;
    void KeywordFound(PageScriptMgr& mgr, std::string_view keyword, const KeywordInfo* info,
        bool skipping, std::size_t line) override;
    void Noted(NimStrStream::Note note, std::size_t position, int limit) override;

    void SetSuccessPageTag(RegWind* window, const FieldTag& tag) override;
    void SetCancelCommand(RegWind* window, int command) override;
    /// The page REGSUCCESSPAGE names and the Escape key's command, with their lines (0: none).
    const std::pair<FieldTag, std::size_t>& SuccessPage() const { return m_successPage; }
    const std::pair<int, std::size_t>& CancelCommand() const { return m_cancelCommand; }

    NimWind* CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr) override;
    void DefineConstraint(const ConstraintLine& line) override;
    void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name) override;
    /// Notes the line each element comes from, then lets the wizard make it.
    NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr) override;
    void ApplyFont(NimWind* element, const NimFont& font) override;

private:
    NimWind* Made(NimWind* element);
    void NoteListUse(const ElementLine& line);
    void CloseKeyword(PageScriptMgr& mgr);
    /// Reports a line before end that the keyword being closed should not have reached.
    void InspectGap(std::size_t end);
    void NoteOctal(std::size_t position, std::size_t line);
    std::string WordAt(std::size_t position) const;

    LanguageFinder m_languages;
    std::map<std::string, std::string> m_scriptTexts;
    std::string m_name;
    bool m_reload = false;
    NimStrStream* m_watched = nullptr;
    std::vector<Finding> m_findings;

    // The keyword being carried out.
    std::string m_keyword;
    std::size_t m_line = 0;
    std::size_t m_arguments = 0;
    bool m_created = false;
    bool m_failNoted = false;
    std::size_t m_skipLine = 0;

    std::map<const NimWind*, std::size_t> m_lines;
    std::map<std::string, std::size_t> m_firstKeywordLine;
    std::vector<std::size_t> m_tableLines;
    std::pair<FieldTag, std::size_t> m_successPage;
    std::pair<int, std::size_t> m_cancelCommand;
    // Name to line of definition, and whether anything used it.
    std::map<std::string, std::pair<std::size_t, bool>> m_lists;
    std::map<const NimFont*, std::pair<std::size_t, bool>> m_fonts;
    std::map<std::string, std::pair<std::size_t, bool>> m_constraints;
};

} // namespace check

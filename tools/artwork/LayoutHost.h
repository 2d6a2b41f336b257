#pragma once

#include "artwork/ScriptLayout.h"
#include "script/ScriptHost.h"

#include <deque>

class NimStringList;

namespace artwork {

/// A script host that makes no windows: each creation point notes where the element the
/// line describes sits. The interpreter sees opaque handles, which point at the notes.
class LayoutHost : public ScriptHost {
public:
    /// The notes taken so far, in script order.
    ScriptLayout TakeLayout();

    [[nodiscard]] std::optional<std::string_view> FindScript(std::string_view name) override;

    RegWind* CreateWindow(const ElementLine& line, PageScriptMgr& mgr) override;
    NimWind* WindowElement(RegWind* window) override;
    void SetFieldIn(
        RegWind* window, char list, const FieldTag& tag, std::string_view text) override;
    void SetMailOption(RegWind* window, bool useMailSystem) override;
    void SetCancelCommand(RegWind* window, int command) override;

    NimWind* CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr) override;
    void AddRule(NimWind* page, std::string_view rule) override;
    void SetPhoneNumbers(
        NimWind* modemPage, std::string_view tollFree, std::string_view direct) override;

    void DefineConstraint(const ConstraintLine& line) override;
    void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name) override;

    NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr) override;

    NimWind* ParentOf(NimWind* element) override;

private:
    struct Note {
        LayoutElement element;
        int index = 0;
    };

    Note* NoteOf(NimWind* handle) const;
    NimWind* HandleOf(Note& note) const;
    /// A new note under the interpreter's current container, its rectangle moved from the
    /// container's coordinates into the page's.
    NimWind* Add(LayoutElement element, PageScriptMgr& mgr);
    /// Records the popup's or combo's list.
    void NoteList(LayoutElement& element, const NimStringList* list);

    std::deque<Note> m_notes;
    int m_windowCount = 0;
    int m_windowIndex = -1;
    ScriptLayout m_layout;
};

} // namespace artwork

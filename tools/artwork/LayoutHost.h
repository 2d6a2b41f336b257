#pragma once

#include "artwork/ScriptLayout.h"
#include "script/ScriptHost.h"

#include <deque>

namespace artwork {

/// A script host that makes no windows: each creation point reads the keyword's arguments
/// exactly as the element it stands for reads them and notes where the element sits. The
/// interpreter sees opaque handles, which point at the notes.
class LayoutHost : public ScriptHost {
public:
    /// The notes taken so far, in script order.
    ScriptLayout TakeLayout();

    std::optional<std::string_view> FindScript(std::string_view name) override;

    RegWind* CreateWindow(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* WindowElement(RegWind* window) override;
    void SetFieldIn(
        RegWind* window, char list, const FieldTag& tag, std::string_view text) override;
    void SetMailOption(RegWind* window, bool useMailSystem) override;
    void SetCancelCommand(RegWind* window, int command) override;

    NimWind* CreatePage(PageKind kind, NimStrStream& in, PageScriptMgr& mgr) override;
    void AddRule(NimWind* page, std::string_view rule) override;
    void SetPhoneNumbers(
        NimWind* modemPage, std::string_view tollFree, std::string_view direct) override;

    void DefineConstraint(NimStrStream& in) override;
    void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name) override;

    NimWind* CreateCaption(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateCheckBox(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateRadioButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreatePushButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateGraphic(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateHoverButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateToggleButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateBasicGroup(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateGroup(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateMultiGroup(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateEdit(NimStrStream& in, PageScriptMgr& mgr, bool groupStart) override;
    NimWind* CreatePopup(NimStrStream& in, PageScriptMgr& mgr, const NimStringList& list) override;
    NimWind* CreateCombo(NimStrStream& in, PageScriptMgr& mgr, const NimStringList* list) override;
    NimWind* CreateCountryDialer(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateDataHolder(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateClearButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateHorizRule(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateBox(NimStrStream& in, PageScriptMgr& mgr) override;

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
    /// The rectangle form every positioned keyword but TOGGLEBUTTON uses: each number may be
    /// written relative to the previous rectangle read.
    QRect ReadRect(NimStrStream& in);
    NimWind* ReadButtonLike(ElementKind kind, NimStrStream& in, PageScriptMgr& mgr);
    NimWind* ReadGroup(NimStrStream& in, PageScriptMgr& mgr);

    std::deque<Note> m_notes;
    QRect m_previousRect;
    int m_windowCount = 0;
    int m_windowIndex = -1;
    ScriptLayout m_layout;
};

} // namespace artwork

#pragma once

#include "record/FieldTag.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class FieldList;
class NimFont;
class NimStrStream;
class NimStringList;
class NimWind;
class PageScriptMgr;
class RegWind;

enum class PageKind { Page, MethodPage, ModemPage };

/// What the interpreter needs of the world it builds: one creation point per keyword that
/// makes a window or an element, and the few window and element operations it calls. The
/// interpreter knows the elements only as pointers it hands back here, so the script folder
/// depends on none of the element classes. A creation point that returns none creates
/// nothing; the keyword's unread arguments are then skipped like any other text.
///
/// Every element creation point reads its own arguments from the stream and adds the new
/// element to mgr.CurrentContainer().
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    /// Each keyword the loop finds, before it acts on it: index -1 for a word not in the
    /// table, skipping while a SKIP is in force, line where the keyword stands. For a checker;
    /// the wizard ignores it.
    virtual void KeywordFound(
        PageScriptMgr& mgr, std::string_view keyword, int index, bool skipping, std::size_t line);

    /// The text resource of a script, used by a language reload.
    virtual std::optional<std::string_view> FindScript(std::string_view name);

    // The registration window.
    virtual RegWind* CreateWindow(NimStrStream& in, PageScriptMgr& mgr);
    /// Called once at the end of the program for the window CreateWindow made.
    virtual void DestroyWindow(RegWind* window);
    virtual NimWind* WindowElement(RegWind* window);
    virtual void ShowFirstPage(RegWind* window);
    virtual void SetFieldIn(RegWind* window, char list, const FieldTag& tag, std::string_view text);
    virtual void MergeHeaders(RegWind* window, const FieldList& headers);
    virtual void SetCancelTemplate(RegWind* window, int dialogTemplate);
    virtual void SetMailOption(RegWind* window, bool useMailSystem);
    virtual void SetSuccessPageTag(RegWind* window, const FieldTag& tag);
    virtual void SetFtpRedirect(RegWind* window, std::string_view location);
    virtual void SetCancelCommand(RegWind* window, int command);
    virtual void AddWebAddress(RegWind* window, std::string_view address);

    // Pages: made, added to the window, and returned as the new current container.
    virtual NimWind* CreatePage(PageKind kind, NimStrStream& in, PageScriptMgr& mgr);
    virtual void AddRule(NimWind* page, std::string_view rule);
    virtual void SetPhoneNumbers(
        NimWind* modemPage, std::string_view tollFree, std::string_view direct);

    // Constraints, kept by name for the whole program.
    /// Reads a constraint's arguments from the stream and keeps it under its name.
    virtual void DefineConstraint(NimStrStream& in);
    virtual void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name);
    /// Forgets every constraint; the window does this before it reads a script again.
    virtual void ClearConstraints();

    // Elements.
    virtual NimWind* CreateCaption(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateCheckBox(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateRadioButton(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreatePushButton(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateGraphic(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateHoverButton(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateToggleButton(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateBasicGroup(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateGroup(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateMultiGroup(NimStrStream& in, PageScriptMgr& mgr);
    /// groupStart: the first EDIT after a page keyword starts a new tab group.
    virtual NimWind* CreateEdit(NimStrStream& in, PageScriptMgr& mgr, bool groupStart);
    virtual NimWind* CreatePopup(NimStrStream& in, PageScriptMgr& mgr, const NimStringList& list);
    /// list is none when the script names no known list: the combo is then empty.
    virtual NimWind* CreateCombo(NimStrStream& in, PageScriptMgr& mgr, const NimStringList* list);
    virtual NimWind* CreateCountryDialer(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateDataHolder(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateClearButton(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateHorizRule(NimStrStream& in, PageScriptMgr& mgr);
    virtual NimWind* CreateBox(NimStrStream& in, PageScriptMgr& mgr);

    // Element operations.
    virtual NimWind* ParentOf(NimWind* element);
    virtual void EndGroup(NimWind* group);
    virtual void ApplyFont(NimWind* element, const NimFont& font);
};

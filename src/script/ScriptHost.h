#pragma once

#include "record/FieldTag.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct ConstraintLine;
struct ElementLine;
class FieldList;
struct KeywordInfo;
class NimFont;
class NimWind;
class PageScriptMgr;
class RegWind;
class TextDisplayer;
namespace channels {
class CPrintMeView;
}

enum class PageKind { Page, MethodPage, ModemPage };

/// What the interpreter needs of the world it builds: one creation point for the window, one
/// for pages and one for every element, and the few window and element operations it calls.
/// The interpreter reads each line's arguments itself (ElementLine) and knows the elements
/// only as pointers it hands back here, so the script folder depends on none of the element
/// classes. A creation point that returns none creates nothing.
///
/// An element creation point adds the new element to mgr.CurrentContainer().
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    /// Each keyword the loop finds, before it acts on it: info is none for a word not in the
    /// table, skipping while a SKIP is in force, line where the keyword stands. For a checker;
    /// the wizard ignores it.
    virtual void KeywordFound(PageScriptMgr& mgr, std::string_view keyword, const KeywordInfo* info,
        bool skipping, std::size_t line);

    /// The text resource of a script, used by a language reload.
    [[nodiscard]] virtual std::optional<std::string_view> FindScript(std::string_view name);

    // The registration window.
    virtual RegWind* CreateWindow(const ElementLine& line, PageScriptMgr& mgr);
    /// Called once at the end of the program for the window CreateWindow made.
    virtual void DestroyWindow(RegWind* window);
    virtual NimWind* WindowElement(RegWind* window);
    virtual void ShowFirstPage(RegWind* window);
    /// Gives the window the application's diagnostic log and print view, not owned.
    virtual void UseApplicationParts(
        RegWind* window, TextDisplayer* log, channels::CPrintMeView* printView);
    virtual void SetFieldIn(RegWind* window, char list, const FieldTag& tag, std::string_view text);
    virtual void MergeHeaders(RegWind* window, const FieldList& headers);
    virtual void SetCancelTemplate(RegWind* window, int dialogTemplate);
    virtual void SetMailOption(RegWind* window, bool useMailSystem);
    virtual void SetSuccessPageTag(RegWind* window, const FieldTag& tag);
    virtual void SetFtpRedirect(RegWind* window, std::string_view location);
    virtual void SetCancelCommand(RegWind* window, int command);
    virtual void AddWebAddress(RegWind* window, std::string_view address);

    /// Pages: made, added to the window, and returned as the new current container. None when
    /// the window holds no more pages: the script ends there.
    virtual NimWind* CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr);
    virtual void AddRule(NimWind* page, std::string_view rule);
    virtual void SetPhoneNumbers(
        NimWind* modemPage, std::string_view tollFree, std::string_view direct);

    // Constraints, kept by name for the whole program.
    /// Keeps a constraint under its name.
    virtual void DefineConstraint(const ConstraintLine& line);
    virtual void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name);
    /// Forgets every constraint; the window does this before it reads a script again.
    virtual void ClearConstraints();

    /// Every element keyword: the element line.keyword names, under the current container.
    virtual NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr);

    // Element operations.
    virtual NimWind* ParentOf(NimWind* element);
    virtual void EndGroup(NimWind* group);
    virtual void ApplyFont(NimWind* element, const NimFont& font);
};

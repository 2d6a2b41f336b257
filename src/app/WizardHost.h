/*
 * Declares the script host that connects the keyword reader to the concrete window, page and
 * element classes. Callers work through ScriptHost with RegWind and NimWind pointers, so they need
 * none of the element headers. The class adds no fields: each call brings the window, manager,
 * element or stream it works on. A window is made first, then its pages, then the elements that go
 * into them.
 */
#pragma once

#include "script/ScriptHost.h"

/// The script host of the real wizard: the keywords make the registration window, its pages
/// and their elements.
class WizardHost : public ScriptHost {
public:
    // Hands out a raw pointer that is to be given back to DestroyWindow.
    RegWind* CreateWindow(NimStrStream& in, PageScriptMgr& mgr) override;
    void DestroyWindow(RegWind* window) override;
    NimWind* WindowElement(RegWind* window) override;
    void ShowFirstPage(RegWind* window) override;
    void SetFieldIn(
        RegWind* window, char list, const FieldTag& tag, std::string_view text) override;
    // Works on the same list that SetFieldIn reaches under the letter "H".
    void MergeHeaders(RegWind* window, const FieldList& headers) override;
    void SetCancelTemplate(RegWind* window, int dialogTemplate) override;
    void SetMailOption(RegWind* window, bool useMailSystem) override;
    void SetSuccessPageTag(RegWind* window, const FieldTag& tag) override;
    void SetFtpRedirect(RegWind* window, std::string_view location) override;
    void SetCancelCommand(RegWind* window, int command) override;
    void AddWebAddress(RegWind* window, std::string_view address) override;

    // Returns null and marks the stream as failed when the window already holds 20 pages, so the
    // result needs a test before use.
    NimWind* CreatePage(PageKind kind, NimStrStream& in, PageScriptMgr& mgr) override;
    void AddRule(NimWind* page, std::string_view rule) override;
    // Has an effect only when the element really is a modem page.
    void SetPhoneNumbers(
        NimWind* modemPage, std::string_view tollFree, std::string_view direct) override;

    void DefineConstraint(NimStrStream& in) override;
    void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name) override;
    void ClearConstraints() override;

    NimWind* CreateCaption(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateCheckBox(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateRadioButton(NimStrStream& in, PageScriptMgr& mgr) override;
    // Also registers the button with the current page when its flags mark it as the default.
    NimWind* CreatePushButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateGraphic(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateHoverButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateToggleButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateBasicGroup(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateGroup(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateMultiGroup(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateEdit(NimStrStream& in, PageScriptMgr& mgr, bool groupStart) override;
    NimWind* CreatePopup(NimStrStream& in, PageScriptMgr& mgr, const NimStringList& list) override;
    // The list may be null, unlike the one for CreatePopup.
    NimWind* CreateCombo(NimStrStream& in, PageScriptMgr& mgr, const NimStringList* list) override;
    NimWind* CreateCountryDialer(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateDataHolder(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateClearButton(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateHorizRule(NimStrStream& in, PageScriptMgr& mgr) override;
    NimWind* CreateBox(NimStrStream& in, PageScriptMgr& mgr) override;

    NimWind* ParentOf(NimWind* element) override;
    void EndGroup(NimWind* group) override;
    // A null element is ignored.
    void ApplyFont(NimWind* element, const NimFont& font) override;
};

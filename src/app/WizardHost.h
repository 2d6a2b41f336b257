#pragma once

#include "script/ScriptHost.h"

/// The script host of the real wizard: the keywords make the registration window, its pages
/// and their elements.
class WizardHost : public ScriptHost {
public:
    RegWind* CreateWindow(const ElementLine& line, PageScriptMgr& mgr) override;
    void DestroyWindow(RegWind* window) override;
    NimWind* WindowElement(RegWind* window) override;
    void ShowFirstPage(RegWind* window) override;
    void UseApplicationParts(
        RegWind* window, TextDisplayer* log, channels::CPrintMeView* printView) override;
    /// The window is left for the caller to show once it has done more to the first page.
    void HoldFirstShow() { m_holdFirstShow = true; }
    void SetFieldIn(
        RegWind* window, char list, const FieldTag& tag, std::string_view text) override;
    void MergeHeaders(RegWind* window, const FieldList& headers) override;
    void SetCancelTemplate(RegWind* window, int dialogTemplate) override;
    void SetMailOption(RegWind* window, bool useMailSystem) override;
    void SetSuccessPageTag(RegWind* window, const FieldTag& tag) override;
    void SetFtpRedirect(RegWind* window, std::string_view location) override;
    void SetCancelCommand(RegWind* window, int command) override;
    void AddWebAddress(RegWind* window, std::string_view address) override;

    NimWind* CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr) override;
    void AddRule(NimWind* page, std::string_view rule) override;
    void SetPhoneNumbers(
        NimWind* modemPage, std::string_view tollFree, std::string_view direct) override;

    void DefineConstraint(const ConstraintLine& line) override;
    void SetConstraint(
        RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name) override;
    void ClearConstraints() override;

    NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr) override;

    NimWind* ParentOf(NimWind* element) override;
    void EndGroup(NimWind* group) override;
    // A null element is ignored.
    void ApplyFont(NimWind* element, const NimFont& font) override;

private:
    bool m_holdFirstShow = false;

    NimWind* CreateGraphic(const ElementLine& line, PageScriptMgr& mgr);
    NimWind* CreatePushButton(const ElementLine& line, PageScriptMgr& mgr);
    NimWind* CreateCountryDialer(const ElementLine& line, PageScriptMgr& mgr);
};

#include "app/WizardHost.h"

#include "app/RegWind.h"
#include "comms/CountryDialer.h"
#include "elements/CHoverButton.h"
#include "elements/Constraint.h"
#include "elements/CtryDialerWind.h"
#include "elements/MethodPage.h"
#include "elements/ModemPage.h"
#include "elements/NimBasicGroup.h"
#include "elements/NimBox.h"
#include "elements/NimCaption.h"
#include "elements/NimClearButton.h"
#include "elements/NimCombo.h"
#include "elements/NimDataHolder.h"
#include "elements/NimDibWind.h"
#include "elements/NimEdit.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimHorizRule.h"
#include "elements/NimMultiGroup.h"
#include "elements/NimPopup.h"
#include "elements/NimPushButton.h"
#include "elements/NimRegPage.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"

RegWind* WizardHost::CreateWindow(NimStrStream& in, PageScriptMgr& mgr)
{
    return new RegWind(in, &mgr);
}

void WizardHost::DestroyWindow(RegWind* window)
{
    delete window;
}

NimWind* WizardHost::WindowElement(RegWind* window)
{
    return window;
}

void WizardHost::ShowFirstPage(RegWind* window)
{
    window->GotoPage(0);
}

void WizardHost::SetFieldIn(RegWind* window, char list, const FieldTag& tag, std::string_view text)
{
    window->SetFieldIn(list, tag, text);
}

void WizardHost::MergeHeaders(RegWind* window, const FieldList& headers)
{
    window->Headers().Merge(&headers);
}

void WizardHost::SetCancelTemplate(RegWind* window, int dialogTemplate)
{
    window->SetCancelTemplate(dialogTemplate);
}

void WizardHost::SetMailOption(RegWind* window, bool useMailSystem)
{
    window->SetMailOption(useMailSystem);
}

void WizardHost::SetSuccessPageTag(RegWind* window, const FieldTag& tag)
{
    window->SetSuccessPageTag(tag);
}

void WizardHost::SetFtpRedirect(RegWind* window, std::string_view location)
{
    window->SetFtpRedirect(location);
}

void WizardHost::SetCancelCommand(RegWind* window, int command)
{
    window->SetCancelCommand(command);
}

void WizardHost::AddWebAddress(RegWind* window, std::string_view address)
{
    if (MethodPage* page = window->GetMethodPage())
        page->AddWebAddress(address);
}

NimWind* WizardHost::CreatePage(PageKind kind, NimStrStream& in, PageScriptMgr& mgr)
{
    RegWind* window = mgr.Window();
    // A page the window cannot hold would leave its elements falling onto the page before
    // it; the script ends there instead.
    if (window->PageCount() >= RegWind::kMaxPages) {
        in.setFail();
        return nullptr;
    }
    NimRegPage* page = nullptr;
    switch (kind) {
    case PageKind::MethodPage:
        page = new MethodPage(in, window);
        break;
    case PageKind::ModemPage:
        page = new ModemPage(in, window);
        break;
    case PageKind::Page:
        page = new NimRegPage(in, window);
        break;
    }
    window->AddPage(page, kind == PageKind::MethodPage);
    return page;
}

void WizardHost::AddRule(NimWind* page, std::string_view rule)
{
    if (auto* regPage = dynamic_cast<NimRegPage*>(page))
        regPage->AddRule(rule);
}

void WizardHost::SetPhoneNumbers(
    NimWind* modemPage, std::string_view tollFree, std::string_view direct)
{
    if (auto* page = dynamic_cast<ModemPage*>(modemPage))
        page->SetPhoneNumbers(tollFree, direct);
}

void WizardHost::DefineConstraint(NimStrStream& in)
{
    ::DefineConstraint(in);
}

void WizardHost::SetConstraint(
    RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name)
{
    AttachConstraint(window, page, tag, name);
}

void WizardHost::ClearConstraints()
{
    ::ClearConstraints();
}

NimWind* WizardHost::CreateCaption(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimCaption(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateCheckBox(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimStateButton(in, mgr.CurrentContainer(), NimStateButton::kCheckBox);
}

NimWind* WizardHost::CreateRadioButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimStateButton(in, mgr.CurrentContainer(), NimStateButton::kRadioButton);
}

NimWind* WizardHost::CreatePushButton(NimStrStream& in, PageScriptMgr& mgr)
{
    auto* button = new NimPushButton(in, mgr.CurrentContainer());
    if (button->GetFlags() & NimWind::kFlagDefaultButton) {
        if (auto* page = dynamic_cast<NimBasicDialog*>(mgr.CurrentPage()))
            page->MakeDefaultButton(button);
    }
    return button;
}

NimWind* WizardHost::CreateGraphic(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimDibWind(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateHoverButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return new CHoverButton(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateToggleButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return new PimToggleButton(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateBasicGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimBasicGroup(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimGroupWindow(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateMultiGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimMultiGroup(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateEdit(NimStrStream& in, PageScriptMgr& mgr, bool groupStart)
{
    return new NimEdit(in, mgr.CurrentContainer(), PageScriptMgr::DefaultFlags(), groupStart);
}

NimWind* WizardHost::CreatePopup(NimStrStream& in, PageScriptMgr& mgr, const NimStringList& list)
{
    return new NimPopup(in, mgr.CurrentContainer(), list);
}

NimWind* WizardHost::CreateCombo(NimStrStream& in, PageScriptMgr& mgr, const NimStringList* list)
{
    return new NimCombo(in, mgr.CurrentContainer(), list, PageScriptMgr::DefaultFlags());
}

NimWind* WizardHost::CreateCountryDialer(NimStrStream& in, PageScriptMgr& mgr)
{
    // The table names its countries in English; a script in another language renames them.
    auto table = std::make_unique<CountryDialer>();
    if (const NimStringList* names = mgr.FindList(CountryDialer::kNamesList))
        table->RenameCountries(names->Items());
    return new CtryDialerWind(in, mgr.CurrentContainer(), std::move(table));
}

NimWind* WizardHost::CreateDataHolder(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimDataHolder(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateClearButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimClearButton(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateHorizRule(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimHorizRule(in, mgr.CurrentContainer());
}

NimWind* WizardHost::CreateBox(NimStrStream& in, PageScriptMgr& mgr)
{
    return new NimBox(in, mgr.CurrentContainer());
}

void WizardHost::EndGroup(NimWind* group)
{
    if (auto* basic = dynamic_cast<NimBasicGroup*>(group))
        basic->EndGroup();
}

NimWind* WizardHost::ParentOf(NimWind* element)
{
    return element ? element->GetParent() : nullptr;
}

void WizardHost::ApplyFont(NimWind* element, const NimFont& font)
{
    if (element)
        element->SetFont(font);
}

#include "app/WizardHost.h"

#include "app/RegWind.h"
#include "elements/MethodPage.h"
#include "elements/ModemPage.h"
#include "elements/NimRegPage.h"
#include "script/NimStrStream.h"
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

void WizardHost::SetPhoneNumbers(NimWind* modemPage, std::string_view tollFree,
                                 std::string_view direct)
{
    if (auto* page = dynamic_cast<ModemPage*>(modemPage))
        page->SetPhoneNumbers(tollFree, direct);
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

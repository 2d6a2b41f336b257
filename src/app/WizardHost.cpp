#include "app/WizardHost.h"

#include "app/RegWind.h"
#include "comms/CountryDialer.h"
#include "desktop/FirstFrame.h"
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
#include "elements/NimValueCaption.h"
#include "elements/PimToggleButton.h"
#include "script/ElementLine.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"

RegWind* WizardHost::CreateWindow(const ElementLine& line, PageScriptMgr& mgr)
{
    return new RegWind(line, &mgr);
}

void WizardHost::DestroyWindow(RegWind* window)
{
    // Deleting here, where RegWind is a complete type, runs its full destructor; a null window is
    // accepted.
    delete window;
}

NimWind* WizardHost::WindowElement(RegWind* window)
{
    // RegWind has two bases, so this conversion may shift the address to its NimWind part. It
    // needs the full class definition, and a cast through void* would not do the same.
    return window;
}

void WizardHost::UseApplicationParts(
    RegWind* window, TextDisplayer* log, channels::CPrintMeView* printView)
{
    window->UseApplicationParts(log, printView);
}

void WizardHost::ShowFirstPage(RegWind* window)
{
    window->GotoPage(0);
    if (!m_holdFirstShow && window->ShowsItself())
        platform::ShowDrawn(*window);
}

void WizardHost::SetFieldIn(RegWind* window, char list, const FieldTag& tag, std::string_view text)
{
    window->SetFieldIn(list, tag, text);
}

void WizardHost::MergeHeaders(RegWind* window, const FieldList& headers)
{
    // Headers() returns a reference, so the merge changes the window's own list and not a copy.
    window->Headers().Merge(&headers);
}

void WizardHost::SetCancelTemplate(RegWind* window, int dialogTemplate)
{
    // A template of 0 brings back the default: CancelTemplate() then answers 2100, while 2150
    // would come back as 2150.
    window->SetCancelTemplate(dialogTemplate);
}

void WizardHost::SetMailOption(RegWind* window, bool useMailSystem)
{
    // The option is true in a new window, so it matters mainly when the script turns it off.
    window->SetMailOption(useMailSystem);
}

void WizardHost::SetSuccessPageTag(RegWind* window, const FieldTag& tag)
{
    window->SetSuccessPageTag(tag);
}

void WizardHost::SetFtpRedirect(RegWind* window, std::string_view location)
{
    // The window stores the location as a std::string, so the text behind the view need not
    // outlive this call.
    window->SetFtpRedirect(location);
}

void WizardHost::SetCancelCommand(RegWind* window, int command)
{
    window->SetCancelCommand(command);
}

void WizardHost::AddWebAddress(RegWind* window, std::string_view address)
{
    // The method page pointer is null in a new window; an address that comes before there is such
    // a page is dropped.
    if (MethodPage* page = window->GetMethodPage())
        page->AddWebAddress(address);
}

NimWind* WizardHost::CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr)
{
    RegWind* window = mgr.Window();
    if (window->PageCount() >= RegWind::kMaxPages)
        return nullptr;
    NimRegPage* page = nullptr;
    switch (kind) {
    case PageKind::MethodPage:
        page = new MethodPage(line, window);
        break;
    case PageKind::ModemPage:
        page = new ModemPage(line, window);
        break;
    case PageKind::Page:
        page = new NimRegPage(line, window);
        break;
    }
    // A page the window cannot take ends the script there, as a full window does.
    if (!window->AddPage(page, kind == PageKind::MethodPage)) {
        delete page;
        return nullptr;
    }
    return page;
}

void WizardHost::AddRule(NimWind* page, std::string_view rule)
{
    // Method and modem pages derive from NimRegPage, so they take rules too; a null page or any
    // other element is passed over.
    if (auto* regPage = dynamic_cast<NimRegPage*>(page))
        regPage->AddRule(rule);
}

void WizardHost::SetPhoneNumbers(
    NimWind* modemPage, std::string_view tollFree, std::string_view direct)
{
    // A plain or method page fails this cast and the numbers are ignored.
    if (auto* page = dynamic_cast<ModemPage*>(modemPage))
        page->SetPhoneNumbers(tollFree, direct);
}

void WizardHost::DefineConstraint(const ConstraintLine& line)
{
    ::DefineConstraint(line);
}

void WizardHost::SetConstraint(
    RegWind* window, NimWind* page, const FieldTag& tag, std::string_view name)
{
    // The script still runs; the checker reports the same line as an error.
    if (!AttachConstraint(window, page, tag, name))
        qWarning("The script sets the constraint %.*s, which it never defines.",
            static_cast<int>(name.size()), name.data());
}

void WizardHost::ClearConstraints()
{
    ::ClearConstraints();
}

// The table names its countries in English; a script in another language renames them.
NimWind* WizardHost::CreateCountryDialer(const ElementLine& line, PageScriptMgr& mgr)
{
    auto table = std::make_unique<CountryDialer>();
    if (const NimStringList* names = mgr.FindList(CountryDialer::kNamesList))
        table->RenameCountries(names->Items());
    return new CtryDialerWind(line, mgr.CurrentContainer(), std::move(table));
}

NimWind* WizardHost::CreateElement(const ElementLine& line, PageScriptMgr& mgr)
{
    NimWind* parent = mgr.CurrentContainer();
    switch (line.keyword) {
    case Keyword::Caption:
        return new NimCaption(line, parent);
    case Keyword::ValueCaption:
        return new NimValueCaption(line, parent);
    case Keyword::CheckBox:
        return new NimStateButton(line, parent, NimStateButton::kCheckBox);
    case Keyword::RadioButton:
        return new NimStateButton(line, parent, NimStateButton::kRadioButton);
    case Keyword::PushButton:
        return CreatePushButton(line, mgr);
    case Keyword::Graphic:
        return CreateGraphic(line, mgr);
    case Keyword::HoverButton:
        return new CHoverButton(line, parent);
    case Keyword::ToggleButton:
        return new PimToggleButton(line, parent);
    case Keyword::BasicGroup:
        return new NimBasicGroup(line, parent);
    case Keyword::Group:
        return new NimGroupWindow(line, parent);
    case Keyword::MultiGroup:
        return new NimMultiGroup(line, parent);
    case Keyword::Edit:
        return new NimEdit(line, parent);
    case Keyword::Popup:
        return line.list ? new NimPopup(line, parent) : nullptr;
    case Keyword::Combo:
        return new NimCombo(line, parent);
    case Keyword::CountryDialer:
        return CreateCountryDialer(line, mgr);
    case Keyword::DataHolder:
        return new NimDataHolder(line, parent);
    case Keyword::ClearButton:
        return new NimClearButton(line, parent);
    case Keyword::HorizRule:
        return new NimHorizRule(line, parent);
    case Keyword::Box:
        return new NimBox(line, parent);
    default:
        return nullptr;
    }
}

NimWind* WizardHost::CreateGraphic(const ElementLine& line, PageScriptMgr& mgr)
{
    auto* graphic = new NimDibWind(line, mgr.CurrentContainer());
    // The first page's picture is decoded while the script builds the other pages.
    if (!mgr.Window() || mgr.Window()->PageCount() <= 1)
        graphic->Dib().DecodeInBackground();
    return graphic;
}

NimWind* WizardHost::CreatePushButton(const ElementLine& line, PageScriptMgr& mgr)
{
    auto* button = new NimPushButton(line, mgr.CurrentContainer());
    if (button->GetFlags() & NimWind::kFlagDefaultButton) {
        if (auto* page = dynamic_cast<NimBasicDialog*>(mgr.CurrentPage()))
            page->MakeDefaultButton(button);
    }
    return button;
}

void WizardHost::EndGroup(NimWind* group)
{
    // Null, or an element that is not a NimBasicGroup, has nothing to close here.
    if (auto* basic = dynamic_cast<NimBasicGroup*>(group))
        basic->EndGroup();
}

NimWind* WizardHost::ParentOf(NimWind* element)
{
    // Null in gives null out, so a caller can climb the parents without testing each step.
    return element ? element->GetParent() : nullptr;
}

void WizardHost::ApplyFont(NimWind* element, const NimFont& font)
{
    // CreatePage can return null, so a null element is tolerated.
    if (element)
        element->SetFont(font);
}

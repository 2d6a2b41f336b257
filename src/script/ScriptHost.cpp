/*
 * Gives the interpreter a host that builds nothing, so a script can be run without any window or
 * element classes. FindScript is the one default that does real work, fetching the script text
 * from the platform resources; the others ignore their arguments and return null where a result is
 * due. PageScriptMgr takes a null window, page or element as not made and skips the operations
 * that need it.
 */
#include "script/ScriptHost.h"

#include "platform/Resources.h"

// Until a host with the window and element classes is installed, the keywords that need them
// create nothing and every operation on them has no effect.

std::optional<std::string_view> ScriptHost::FindScript(std::string_view name)
{
    // No value means there is no such script, which Reload treats as an empty text.
    return platform::Resources::Text(name);
}

void ScriptHost::KeywordFound(
    PageScriptMgr&, std::string_view, const KeywordInfo*, bool, std::size_t)
{
}
RegWind* ScriptHost::CreateWindow(const ElementLine&, PageScriptMgr&)
{
    // With no window the interpreter ignores page keywords and does not call ShowFirstPage.
    return nullptr;
}
void ScriptHost::DestroyWindow(RegWind*) { }
NimWind* ScriptHost::WindowElement(RegWind*)
{
    return nullptr;
}
void ScriptHost::ShowFirstPage(RegWind*) { }
void ScriptHost::UseApplicationParts(RegWind*, TextDisplayer*, channels::CPrintMeView*) { }
void ScriptHost::SetFieldIn(RegWind*, char, const FieldTag&, std::string_view) { }
void ScriptHost::MergeHeaders(RegWind*, const FieldList&) { }
void ScriptHost::SetCancelTemplate(RegWind*, int) { }
void ScriptHost::SetMailOption(RegWind*, bool) { }
void ScriptHost::SetSuccessPageTag(RegWind*, const FieldTag&) { }
void ScriptHost::SetFtpRedirect(RegWind*, std::string_view) { }
void ScriptHost::SetCancelCommand(RegWind*, int) { }
void ScriptHost::AddWebAddress(RegWind*, std::string_view) { }
NimWind* ScriptHost::CreatePage(PageKind, const ElementLine&, PageScriptMgr&)
{
    // A host that makes windows must override this as well: MakePage answers a null page by
    // failing the stream, which ends the script at its first page.
    return nullptr;
}
void ScriptHost::AddRule(NimWind*, std::string_view) { }
void ScriptHost::SetPhoneNumbers(NimWind*, std::string_view, std::string_view) { }
void ScriptHost::DefineConstraint(const ConstraintLine&) { }
void ScriptHost::SetConstraint(RegWind*, NimWind*, const FieldTag&, std::string_view) { }
void ScriptHost::ClearConstraints() { }
NimWind* ScriptHost::CreateElement(const ElementLine&, PageScriptMgr&)
{
    return nullptr;
}
NimWind* ScriptHost::ParentOf(NimWind*)
{
    // Null leaves the container unchanged at ENDGROUP, so a host that makes groups has to return
    // real parents for elements to leave them.
    return nullptr;
}
void ScriptHost::EndGroup(NimWind*) { }
void ScriptHost::ApplyFont(NimWind*, const NimFont&) { }

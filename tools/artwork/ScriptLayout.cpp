/*
 * Runs a page script through the interpreter and answers questions about what it made. Read
 * collects the layout from the host; the lookups then scan elements in script order, where a page
 * is named by its index.
 */
#include "artwork/ScriptLayout.h"

#include "artwork/LayoutHost.h"
#include "script/NimStrStream.h"
#include "script/NimStringTable.h"
#include "script/PageScriptMgr.h"

namespace artwork {

ScriptLayout ScriptLayout::Read(std::string_view script)
{
    LayoutHost host;
    NimStrStream in(script);
    {
        // The manager lives only in this block, so it is gone before the layout is taken and the
        // string tables are cleared.
        PageScriptMgr mgr(&in, host);
        mgr.Run();
    }
    ScriptLayout layout = host.TakeLayout();
    layout.failed = in.fail();
    layout.readToEnd = !in.fail() && (in.eof() || in.position() >= in.size());
    ClearStringTables();
    return layout;
}

int ScriptLayout::IndexOf(const LayoutElement& element) const
{
    // The index comes from the address, so a copy of an element will not do.
    return static_cast<int>(&element - elements.data());
}

const LayoutElement* ScriptLayout::FindOnPage(int page, std::string_view tag) const
{
    // Children always follow their container, so script order is the depth-first order.
    for (const LayoutElement& e : elements) {
        // A page's own page field is -1, so it is matched by its index.
        const bool inPage = e.page == page || (e.kind == ElementKind::Page && IndexOf(e) == page);
        if (inPage && e.tag == tag)
            return &e;
    }
    return nullptr;
}

int ScriptLayout::PageShowing(std::string_view bitmap) const
{
    for (const LayoutElement& e : elements) {
        if (e.kind == ElementKind::Graphic && e.word == bitmap && e.page >= 0)
            return e.page;
    }
    return -1;
}

std::vector<const LayoutElement*> ScriptLayout::OnPage(int page) const
{
    std::vector<const LayoutElement*> out;
    for (const LayoutElement& e : elements) {
        if (e.page == page)
            out.push_back(&e);
    }
    return out;
}

bool ScriptLayout::IsRequired(const LayoutElement& element) const
{
    auto it = constraints.find(element.constraint);
    return it != constraints.end() && (it->second & 0x0001) != 0;
}

} // namespace artwork

/*
 * Records what a page script describes without making a window for it. Creating a window, page or
 * element appends a note to m_notes and hands its address to the interpreter as a handle, which
 * later calls cast back to the note. The notes refer to each other by index, while values that
 * belong to the whole script collect in m_layout. TakeLayout joins the two into one ScriptLayout.
 * The notes must stay in a deque, or a container that likewise keeps addresses when it grows,
 * because the interpreter holds on to the handles.
 */
#include "artwork/LayoutHost.h"

#include "record/FieldTag.h"
#include "script/ElementLine.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"

namespace artwork {

namespace {

// Built from width and height because QRect counts its right and bottom edges as inside: left 10
// and width 50 give a right() of 59, not 60.
QRect ToQRect(const NimRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

/// What every element takes from its line; the rest is the kind's own.
LayoutElement FromLine(ElementKind kind, const ElementLine& line)
{
    LayoutElement e;
    e.kind = kind;
    e.tag = line.tag.ToString();
    e.rect = ToQRect(line.rect);
    e.id = line.controlId;
    e.command = line.command;
    e.flags = static_cast<std::uint32_t>(line.flags);
    e.word = line.word;
    e.text = line.text;
    e.groupStart = line.groupStart;
    return e;
}

// The three group keywords become one kind, and a keyword not listed here counts as a caption.
ElementKind KindOf(Keyword keyword)
{
    switch (keyword) {
    case Keyword::CheckBox:
        return ElementKind::CheckBox;
    case Keyword::RadioButton:
        return ElementKind::RadioButton;
    case Keyword::PushButton:
        return ElementKind::PushButton;
    case Keyword::Graphic:
        return ElementKind::Graphic;
    case Keyword::HoverButton:
        return ElementKind::HoverButton;
    case Keyword::ToggleButton:
        return ElementKind::ToggleButton;
    case Keyword::BasicGroup:
    case Keyword::Group:
    case Keyword::MultiGroup:
        return ElementKind::Group;
    case Keyword::Edit:
        return ElementKind::Edit;
    case Keyword::Popup:
        return ElementKind::Popup;
    case Keyword::Combo:
        return ElementKind::Combo;
    case Keyword::CountryDialer:
        return ElementKind::CountryDialer;
    case Keyword::DataHolder:
        return ElementKind::DataHolder;
    case Keyword::ClearButton:
        return ElementKind::ClearButton;
    case Keyword::HorizRule:
        return ElementKind::HorizRule;
    case Keyword::Box:
        return ElementKind::Box;
    default:
        return ElementKind::Caption;
    }
}

} // namespace

ScriptLayout LayoutHost::TakeLayout()
{
    ScriptLayout layout = std::move(m_layout);
    layout.windowCount = m_windowCount;
    // Copied in note order, so a note's index is also its element's place in layout.elements when
    // that list starts empty; parent, page and the entries of pages rely on this.
    for (const Note& note : m_notes) {
        if (note.element.kind == ElementKind::Page)
            layout.pages.push_back(note.index);
        layout.elements.push_back(note.element);
    }
    // The move above leaves m_layout with unspecified contents, so it is set back to an empty
    // layout.
    m_layout = ScriptLayout {};
    return layout;
}

std::optional<std::string_view> LayoutHost::FindScript(std::string_view)
{
    // A layout follows one script; a language reload is the program's business.
    return std::nullopt;
}

// Valid only for handles made by HandleOf. A null handle gives a null note, which callers test
// for.
LayoutHost::Note* LayoutHost::NoteOf(NimWind* handle) const
{
    return reinterpret_cast<Note*>(handle);
}

NimWind* LayoutHost::HandleOf(Note& note) const
{
    return reinterpret_cast<NimWind*>(&note);
}

// The container must have been noted before its children, since its page and rectangle are read
// here. With no current container the element keeps its own parent, page and rectangle.
NimWind* LayoutHost::Add(LayoutElement element, PageScriptMgr& mgr)
{
    if (Note* container = NoteOf(mgr.CurrentContainer())) {
        element.parent = container->index;
        const LayoutElement& parent = container->element;
        if (parent.kind == ElementKind::Page) {
            element.page = container->index;
        } else if (parent.kind != ElementKind::Window) {
            // The parent's rectangle is already in page coordinates, so one shift is enough at any
            // depth: a group at (20, 100) puts its child at (5, 10) on the page at (25, 110), and
            // that child's own children start from there.
            element.page = parent.page;
            element.rect.translate(parent.rect.topLeft());
        }
    }
    Note& note = m_notes.emplace_back();
    note.index = static_cast<int>(m_notes.size()) - 1;
    note.element = std::move(element);
    return HandleOf(note);
}

RegWind* LayoutHost::CreateWindow(const ElementLine& line, PageScriptMgr&)
{
    LayoutElement window = FromLine(ElementKind::Window, line);
    // A window goes by the first four characters of its word, not by the line's tag; a shorter
    // word is taken whole.
    window.tag = line.word.substr(0, 4);
    m_layout.windowTitle = window.text;
    ++m_windowCount;
    Note& note = m_notes.emplace_back();
    note.index = static_cast<int>(m_notes.size()) - 1;
    // Pages created from now on take this window as their parent, until another window is created.
    m_windowIndex = note.index;
    note.element = window;
    return reinterpret_cast<RegWind*>(HandleOf(note));
}

NimWind* LayoutHost::WindowElement(RegWind* window)
{
    return reinterpret_cast<NimWind*>(window);
}

void LayoutHost::SetFieldIn(RegWind*, char list, const FieldTag& tag, std::string_view text)
{
    std::string field = tag.ToString() + ' ' + std::string(text);
    if (list == 'H')
        m_layout.headers.push_back(field);
    else
        m_layout.userFields.push_back(field);
}

void LayoutHost::SetMailOption(RegWind*, bool useMailSystem)
{
    m_layout.mailOption = useMailSystem;
}

void LayoutHost::SetCancelCommand(RegWind*, int command)
{
    m_layout.cancelCommand = command;
}

NimWind* LayoutHost::CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr&)
{
    // The parent is the latest window, or -1 when there is none yet, which ParentOf answers with
    // null.
    LayoutElement page = FromLine(ElementKind::Page, line);
    page.pageKind = kind;
    page.parent = m_windowIndex;
    Note& note = m_notes.emplace_back();
    note.index = static_cast<int>(m_notes.size()) - 1;
    note.element = page;
    // Children are placed relative to the page, so its own corner has to be the origin whatever
    // position the line gave.
    note.element.rect.moveTopLeft(QPoint(0, 0));
    return HandleOf(note);
}

void LayoutHost::AddRule(NimWind* page, std::string_view rule)
{
    if (NoteOf(page))
        m_layout.rules.push_back(NoteOf(page)->element.tag + ' ' + std::string(rule));
}

void LayoutHost::SetPhoneNumbers(NimWind*, std::string_view tollFree, std::string_view direct)
{
    m_layout.tollFree = tollFree;
    m_layout.direct = direct;
}

void LayoutHost::DefineConstraint(const ConstraintLine& line)
{
    m_layout.constraints[line.name] = line.flags;
}

void LayoutHost::SetConstraint(RegWind*, NimWind* page, const FieldTag& tag, std::string_view name)
{
    // A constraint has to be defined before it is set; an unknown name changes nothing.
    if (!m_layout.constraints.count(std::string(name)))
        return;
    const std::string wanted = tag.ToString();
    // Both the first element with the tag anywhere and the one on the current page.
    bool anywhere = false;
    const int pageIndex = NoteOf(page) ? NoteOf(page)->index : -1;
    // Without a page this starts out true, so only the first match anywhere is marked.
    bool onPage = pageIndex < 0;
    for (Note& note : m_notes) {
        LayoutElement& e = note.element;
        if (e.tag != wanted || e.kind == ElementKind::Window)
            continue;
        // A page element counts as being on itself, so a tag that names the page can match too.
        const int owner = e.kind == ElementKind::Page ? note.index : e.page;
        if (!anywhere) {
            e.constraint = name;
            anywhere = true;
        }
        // This can be the element just marked above or a later one. If the tag occurs at notes 3
        // and 9 and only note 9 is on the current page, both get the constraint.
        if (!onPage && owner == pageIndex) {
            e.constraint = name;
            onPage = true;
        }
    }
}

NimWind* LayoutHost::CreateElement(const ElementLine& line, PageScriptMgr& mgr)
{
    // An edit takes the default flags in place of the line's own, a combo takes both sets
    // together, and other kinds keep the line's. PicturePlanner tests an edit's flags, so it sees
    // the defaults.
    LayoutElement e = FromLine(KindOf(line.keyword), line);
    if (e.kind == ElementKind::Edit)
        e.flags = line.defaultFlags;
    else if (e.kind == ElementKind::Combo)
        e.flags |= line.defaultFlags;
    // Has to come before Add, which moves the element into its note.
    if (e.kind == ElementKind::Popup || e.kind == ElementKind::Combo)
        NoteList(e, line.list);
    return Add(e, mgr);
}

void LayoutHost::NoteList(LayoutElement& element, const NimStringList* list)
{
    if (!list)
        return;
    // The list's name replaces the line's word, so the element's word is the key to its items in
    // m_layout.lists.
    element.word = list->GetName();
    m_layout.lists[list->GetName()] = list->Items();
}

NimWind* LayoutHost::ParentOf(NimWind* element)
{
    Note* note = NoteOf(element);
    if (!note || note->element.parent < 0)
        return nullptr;
    return HandleOf(m_notes[static_cast<std::size_t>(note->element.parent)]);
}

} // namespace artwork

/*
 * Follows a page script without opening any window. The script manager calls these methods as it
 * meets statements; each reads its arguments from the stream in script order and records a
 * LayoutElement in a Note. The address of that Note goes back as the window handle, and the
 * manager hands it in again as container, page or parent. Settings that belong to no single
 * element gather in m_layout, and TakeLayout joins both into the finished result.
 */
#include "artwork/LayoutHost.h"

#include "record/FieldTag.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"

namespace artwork {

namespace {

// The argument buffers of the element classes.
constexpr int kTitleLimit = 256;
constexpr int kCaptionLimit = 1024;
constexpr int kButtonTextLimit = 99;
constexpr int kStateTextLimit = 511;
constexpr int kGroupRestLimit = 512;
constexpr int kEditTextLimit = 99;
constexpr int kWordLimit = 52;
constexpr int kValueLimit = 256;
constexpr int kWindowTitleLimit = 100;

std::string ReadTag(NimStrStream& in)
{
    SkipWhite(in);
    std::string tag;
    ReadTagText(in, tag);
    return tag;
}

// Starts at zero, so a read that stores nothing gives 0 and not an undefined value.
std::int32_t Int(NimStrStream& in)
{
    std::int32_t value = 0;
    ReadInt(in, value);
    return value;
}

std::string Rest(NimStrStream& in, int limit)
{
    std::string text;
    ReadLine(in, text, limit);
    return text;
}

// Trimming comes before unescaping, so a trailing blank written as a hex escape survives.
std::string Cleaned(std::string text)
{
    TrimTrailing(text);
    UnescapeHex(text);
    return text;
}

} // namespace

// Elements are copied in the order of the notes, so a note's index, and with it each parent, page
// and entry of pages, is a position in layout.elements. The notes themselves stay, which keeps the
// handles valid.
ScriptLayout LayoutHost::TakeLayout()
{
    ScriptLayout layout = std::move(m_layout);
    layout.windowCount = m_windowCount;
    for (const Note& note : m_notes) {
        if (note.element.kind == ElementKind::Page)
            layout.pages.push_back(note.index);
        layout.elements.push_back(note.element);
    }
    // A moved-from layout has no defined content; this makes it empty again.
    m_layout = ScriptLayout {};
    return layout;
}

std::optional<std::string_view> LayoutHost::FindScript(std::string_view)
{
    // A layout follows one script; a language reload is the program's business.
    return std::nullopt;
}

// Valid only for handles made by HandleOf, since they are really Note addresses. Null stays null,
// which callers use to test for a missing container or page.
LayoutHost::Note* LayoutHost::NoteOf(NimWind* handle) const
{
    return reinterpret_cast<Note*>(handle);
}

NimWind* LayoutHost::HandleOf(Note& note) const
{
    return reinterpret_cast<NimWind*>(&note);
}

// Stores the element under the manager's current container and brings its rectangle into page
// coordinates. Without a container it keeps its default parent and page.
NimWind* LayoutHost::Add(LayoutElement element, PageScriptMgr& mgr)
{
    if (Note* container = NoteOf(mgr.CurrentContainer())) {
        element.parent = container->index;
        const LayoutElement& parent = container->element;
        if (parent.kind == ElementKind::Page) {
            element.page = container->index;
        } else if (parent.kind != ElementKind::Window) {
            // Inside a group the script counts from the group's corner. With the group at (20,
            // 30), a child at (5, 10) is stored at (25, 40). The group's own rectangle was shifted
            // the same way when it was added, so nested groups add up correctly.
            element.page = parent.page;
            element.rect.translate(parent.rect.topLeft());
        }
    }
    // Handles are addresses, so m_notes must be a container that does not move its elements when
    // it grows.
    Note& note = m_notes.emplace_back();
    note.index = static_cast<int>(m_notes.size()) - 1;
    note.element = std::move(element);
    return HandleOf(note);
}

// Reads left, top, width and height, each either absolute or relative to the rectangle read
// before. After (10, 20, 100, 15), the values "+0 +18 +0 +0" give (10, 38, 100, 15).
QRect LayoutHost::ReadRect(NimStrStream& in)
{
    std::int32_t value[4] = {};
    bool relative[4] = {};
    for (int i = 0; i < 4; ++i) {
        SkipWhite(in);
        // The sign has to be seen before ReadInt consumes it, because "+5" and "5" give the same
        // number. With relative coordinates switched off, "-5" is a plain negative position.
        const int next = in.Peek();
        relative[i] = PageScriptMgr::RelativeCoordinates() && (next == '+' || next == '-');
        ReadInt(in, value[i]);
    }
    const QRect& p = m_previousRect;
    const int left = relative[0] ? p.x() + value[0] : value[0];
    const int top = relative[1] ? p.y() + value[1] : value[1];
    // A relative width or height takes the previous one; its digits only hold the place.
    const int width = relative[2] ? p.width() : value[2];
    const int height = relative[3] ? p.height() : value[3];
    // p refers to this member, so all four values must be computed before it changes. It keeps the
    // numbers as the script counts them, not the page coordinates Add produces.
    m_previousRect = QRect(left, top, width, height);
    return m_previousRect;
}

RegWind* LayoutHost::CreateWindow(NimStrStream& in, PageScriptMgr&)
{
    std::string tag;
    ReadWord(in, tag);
    std::int32_t x = Int(in);
    std::int32_t y = Int(in);
    std::int16_t width = 0;
    std::int16_t height = 0;
    // Width and height are read as 16-bit numbers, unlike the position.
    ReadShort(in, width);
    ReadShort(in, height);
    LayoutElement window;
    window.kind = ElementKind::Window;
    window.tag = tag.substr(0, 4);
    window.rect = QRect(x, y, width, height);
    window.flags = static_cast<std::uint32_t>(Int(in));
    window.text = Rest(in, kWindowTitleLimit);
    m_layout.windowTitle = window.text;
    ++m_windowCount;
    Note& note = m_notes.emplace_back();
    note.index = static_cast<int>(m_notes.size()) - 1;
    // Pages created from now on take this window as their parent. The note is made here and not
    // through Add, since a window sits in no container.
    m_windowIndex = note.index;
    note.element = window;
    return reinterpret_cast<RegWind*>(HandleOf(note));
}

NimWind* LayoutHost::WindowElement(RegWind* window)
{
    // The window pointer is already the address of its note, so the cast gives the same handle
    // under the other type.
    return reinterpret_cast<NimWind*>(window);
}

void LayoutHost::SetFieldIn(RegWind*, char list, const FieldTag& tag, std::string_view text)
{
    std::string field = tag.ToString() + ' ' + std::string(text);
    // Every list letter other than H ends up among the user fields. The window is not recorded, so
    // all windows of a script share these lists.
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

NimWind* LayoutHost::CreatePage(PageKind kind, NimStrStream& in, PageScriptMgr&)
{
    LayoutElement page;
    page.kind = ElementKind::Page;
    page.pageKind = kind;
    page.tag = ReadTag(in);
    // This also becomes the previous rectangle, so a relative position in the first element of the
    // page counts from the page's place in the script.
    page.rect = ReadRect(in);
    Int(in); // read and not used
    SkipWhite(in);
    page.text = Rest(in, kTitleLimit);
    page.parent = m_windowIndex;
    Note& note = m_notes.emplace_back();
    note.index = static_cast<int>(m_notes.size()) - 1;
    note.element = page;
    // Elements are measured from the page's corner, so the page itself is kept at the origin:
    // (100, 50, 400, 300) is stored as (0, 0, 400, 300).
    note.element.rect.moveTopLeft(QPoint(0, 0));
    return HandleOf(note);
}

void LayoutHost::AddRule(NimWind* page, std::string_view rule)
{
    // The rule is tied to its page by the tag in front; without a page it is dropped.
    if (NoteOf(page))
        m_layout.rules.push_back(NoteOf(page)->element.tag + ' ' + std::string(rule));
}

void LayoutHost::SetPhoneNumbers(NimWind*, std::string_view tollFree, std::string_view direct)
{
    m_layout.tollFree = tollFree;
    m_layout.direct = direct;
}

void LayoutHost::DefineConstraint(NimStrStream& in)
{
    std::string name;
    ReadWord(in, name);
    // Only the first number is kept. The two after it are read just to move the stream past them.
    std::int32_t flags = Int(in);
    Int(in);
    Int(in);
    m_layout.constraints[name] = flags;
}

void LayoutHost::SetConstraint(RegWind*, NimWind* page, const FieldTag& tag, std::string_view name)
{
    // A name that has not been defined by now is ignored, so the definition must come earlier in
    // the script.
    if (!m_layout.constraints.count(std::string(name)))
        return;
    const std::string wanted = tag.ToString();
    // Both the first element with the tag anywhere and the one on the current page.
    bool anywhere = false;
    // Without a page, onPage starts out true and only the first match is marked.
    const int pageIndex = NoteOf(page) ? NoteOf(page)->index : -1;
    bool onPage = pageIndex < 0;
    for (Note& note : m_notes) {
        LayoutElement& e = note.element;
        if (e.tag != wanted || e.kind == ElementKind::Window)
            continue;
        // A page counts as lying on itself, so its own tag can be matched too.
        const int owner = e.kind == ElementKind::Page ? note.index : e.page;
        // With the tag on element 1 of page 0 and element 5 of page 4, and page 4 current, both
        // get the constraint. If the first match is already on the current page, both tests pick
        // that same element.
        if (!anywhere) {
            e.constraint = name;
            anywhere = true;
        }
        if (!onPage && owner == pageIndex) {
            e.constraint = name;
            onPage = true;
        }
    }
}

NimWind* LayoutHost::CreateCaption(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::Caption;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.text = Cleaned(Rest(in, kCaptionLimit));
    return Add(e, mgr);
}

// Shared by the kinds whose statement has the order tag, rectangle, id, command, flags, text. The
// reads must stay in this order, as each one takes up where the last stopped.
NimWind* LayoutHost::ReadButtonLike(ElementKind kind, NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = kind;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.id = Int(in);
    e.command = Int(in);
    e.flags = static_cast<std::uint32_t>(Int(in));
    // Check boxes and radio buttons may carry a sentence, so they get the longer limit.
    const bool state = kind == ElementKind::CheckBox || kind == ElementKind::RadioButton;
    e.text = Cleaned(Rest(in, state ? kStateTextLimit : kButtonTextLimit));
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateCheckBox(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadButtonLike(ElementKind::CheckBox, in, mgr);
}

NimWind* LayoutHost::CreateRadioButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadButtonLike(ElementKind::RadioButton, in, mgr);
}

NimWind* LayoutHost::CreatePushButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadButtonLike(ElementKind::PushButton, in, mgr);
}

NimWind* LayoutHost::CreateClearButton(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadButtonLike(ElementKind::ClearButton, in, mgr);
}

NimWind* LayoutHost::CreateGraphic(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::Graphic;
    e.tag = ReadTag(in);
    // Read as plain numbers and not through ReadRect, so a relative position after a graphic still
    // counts from the element before it.
    const std::int32_t x = Int(in);
    const std::int32_t y = Int(in);
    e.flags = static_cast<std::uint32_t>(Int(in));
    ReadWord(in, e.word, kWordLimit);
    // The picture gives the size; only its corner is in the script.
    e.rect = QRect(x, y, 0, 0);
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateHoverButton(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::HoverButton;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.id = Int(in);
    e.command = Int(in);
    ReadWord(in, e.word, kWordLimit);
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateToggleButton(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::ToggleButton;
    e.tag = ReadTag(in);
    // Four plain numbers; the previous rectangle is left alone.
    const std::int32_t x = Int(in);
    const std::int32_t y = Int(in);
    const std::int32_t width = Int(in);
    const std::int32_t height = Int(in);
    e.rect = QRect(x, y, width, height);
    e.id = Int(in);
    e.command = Int(in);
    e.flags = static_cast<std::uint32_t>(Int(in));
    ReadWord(in, e.word, kWordLimit);
    // Only trimmed: hex escapes stay in this text, unlike in those of the other buttons.
    e.text = Rest(in, kButtonTextLimit);
    TrimTrailing(e.text);
    return Add(e, mgr);
}

NimWind* LayoutHost::ReadGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::Group;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.id = Int(in);
    e.flags = static_cast<std::uint32_t>(Int(in));
    // The remainder of the statement is read only to get past it. Once the manager makes this
    // group the current container, Add shifts its children by the rectangle stored here.
    Rest(in, kGroupRestLimit);
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateBasicGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadGroup(in, mgr);
}

NimWind* LayoutHost::CreateGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadGroup(in, mgr);
}

NimWind* LayoutHost::CreateMultiGroup(NimStrStream& in, PageScriptMgr& mgr)
{
    return ReadGroup(in, mgr);
}

NimWind* LayoutHost::CreateEdit(NimStrStream& in, PageScriptMgr& mgr, bool groupStart)
{
    LayoutElement e;
    e.kind = ElementKind::Edit;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.text = Rest(in, kEditTextLimit);
    // The script has a mark that stands for no text; it must not show up as the content of the
    // field.
    if (IsEmptyMark(e.text))
        e.text.clear();
    // The statement has no flags of its own, so the manager's current defaults are taken.
    e.flags = PageScriptMgr::DefaultFlags();
    e.groupStart = groupStart;
    return Add(e, mgr);
}

NimWind* LayoutHost::CreatePopup(NimStrStream& in, PageScriptMgr& mgr, const NimStringList& list)
{
    NimWind* handle = ReadButtonLike(ElementKind::Popup, in, mgr);
    // The element refers to its list by name, and the items are stored once under that name; a
    // later list of the same name replaces them.
    NoteOf(handle)->element.word = list.GetName();
    m_layout.lists[list.GetName()] = list.Items();
    return handle;
}

NimWind* LayoutHost::CreateCombo(NimStrStream& in, PageScriptMgr& mgr, const NimStringList* list)
{
    NimWind* handle = ReadButtonLike(ElementKind::Combo, in, mgr);
    LayoutElement& e = NoteOf(handle)->element;
    // The defaults are added to the flags from the statement, which a popup does not do.
    e.flags |= PageScriptMgr::DefaultFlags();
    // A combo may come without a list; its word then stays empty.
    if (list) {
        e.word = list->GetName();
        m_layout.lists[list->GetName()] = list->Items();
    }
    return handle;
}

NimWind* LayoutHost::CreateCountryDialer(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::CountryDialer;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.id = Int(in);
    e.flags = static_cast<std::uint32_t>(Int(in));
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateDataHolder(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::DataHolder;
    e.tag = ReadTag(in);
    // No rectangle is read, so the previous one remains the base for the element that follows.
    e.text = Rest(in, kValueLimit);
    if (IsEmptyMark(e.text))
        e.text.clear();
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateHorizRule(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::HorizRule;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.id = Int(in);
    return Add(e, mgr);
}

NimWind* LayoutHost::CreateBox(NimStrStream& in, PageScriptMgr& mgr)
{
    LayoutElement e;
    e.kind = ElementKind::Box;
    e.tag = ReadTag(in);
    e.rect = ReadRect(in);
    e.flags = static_cast<std::uint32_t>(Int(in));
    e.text = Cleaned(Rest(in, kButtonTextLimit));
    return Add(e, mgr);
}

NimWind* LayoutHost::ParentOf(NimWind* element)
{
    Note* note = NoteOf(element);
    // Gives the direct container: the group for an element in a group, the window for a page.
    // Parents are recorded after they exist, so a parent index that is not negative lies within
    // m_notes.
    if (!note || note->element.parent < 0)
        return nullptr;
    return HandleOf(m_notes[static_cast<std::size_t>(note->element.parent)]);
}

} // namespace artwork

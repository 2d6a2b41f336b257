/*
 * Keeps the tree of elements behind the page widgets: a parent owns and deletes its children,
 * events climb from their source towards the top, and values travel as ANSI text. Geometry and
 * text go through the attached widget and fall away without one. Moving and resizing are built on
 * GetBounds and SetBounds, numbers and validation on GetValueText, so overriding one of these
 * changes what depends on it. The value is the window text until SplitValueText has stored a
 * separate one, which then comes first.
 */
#include "elements/NimWind.h"

#include "elements/Constraint.h"
#include "elements/TextSelection.h"
#include "elements/ThinBorder.h"
#include "elements/WindowText.h"
#include "platform/Ansi.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cassert>
#include <limits>

namespace {

constexpr const char* kControlIdProperty = "controlId";

// Keeps one byte of the capacity free, as for a terminator: 256 leaves at most 255 bytes, while 1,
// 0 or a negative capacity gives an empty text.
std::string Cut(std::string text, int capacity)
{
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

NimWind::NimWind() = default;

void NimWind::PlaceWindow(QWidget* window, const FieldTag& tag, const NimRect& rect, int controlId)
{
    SetTag(tag);
    // The window must be set before the identifier and the bounds: both are stored on the widget
    // and would be dropped without one.
    SetWindow(window);
    SetControlID(controlId);
    SetBounds(rect);
    // Without a parent window showing it would open a window of its own.
    if (window && window->parentWidget())
        window->show();
}

NimWind::NimWind(NimWind* parent)
{
    // The derived part of this element is not built yet, so AddChild may store the pointer but
    // must not count on overrides of the concrete class.
    if (parent)
        parent->AddChild(this);
}

NimWind::~NimWind()
{
    // Stops this element's own broadcasts while its children go; a child's broadcasts depend on
    // the child's own flag.
    m_quiet = true;
    // Each child takes itself out of m_children as it goes, so the first is always the next.
    while (m_children.Count() > 0) {
        NimWind* child = m_children.At(0);
        delete child;
        // A null entry is still in the list after the delete and has to be dropped here, or the
        // loop would not end. The deleted pointer is only compared, not followed.
        if (m_children.Count() > 0 && m_children.At(0) == child) {
            assert(!child && "a child must leave its parent's list when it is destroyed");
            m_children.RemoveAt(0, 1);
        }
    }
    // An element deleted on its own leaves its parent's list, so the parent does not delete it a
    // second time.
    if (m_parent)
        m_parent->m_children.Remove(this);
}

NimRect NimWind::GetBounds() const
{
    if (!m_window)
        return {};
    QRect g = m_window->geometry();
    // Right and bottom lie one past the last pixel, unlike QRect::right() and bottom(): left 10
    // and width 50 give right 60, not 59.
    return { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
}

void NimWind::SetBounds(const NimRect& rect)
{
    if (!m_window)
        return;
    // An inverted rectangle becomes one of zero size.
    m_window->setGeometry(
        rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

void NimWind::OffsetBy(std::int32_t dx, std::int32_t dy)
{
    NimRect r = GetBounds();
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    SetBounds(r);
}

void NimWind::MoveTo(std::int32_t x, std::int32_t y)
{
    NimRect r = GetBounds();
    // Moves by the difference, so an override of OffsetBy takes part too: from left 10 to x 25 is
    // a shift of 15.
    OffsetBy(x - r.left, y - r.top);
}

void NimWind::ResizeTo(std::int32_t width, std::int32_t height)
{
    NimRect r = GetBounds();
    r.right = r.left + width;
    r.bottom = r.top + height;
    SetBounds(r);
}

bool NimWind::IsShowable() const
{
    return true;
}

bool NimWind::Show(bool on)
{
    if (m_window)
        m_window->setVisible(on);
    // The result tells whether the element can be shown, not whether it is visible now, so hiding
    // it gives true here as well.
    return IsShowable();
}

FieldTag NimWind::GetTag() const
{
    return m_tag;
}

void NimWind::SetTag(const FieldTag& tag)
{
    m_tag = tag;
}

void NimWind::SetText(std::string_view text)
{
    if (m_window)
        elements::SetWindowText(*m_window, platform::FromAnsi(text));
}

std::string NimWind::GetText(int capacity) const
{
    if (!m_window)
        return {};
    return Cut(platform::ToAnsi(elements::GetWindowText(*m_window)), capacity);
}

void NimWind::SetValueText(std::string_view text)
{
    SetText(text);
}

std::int32_t NimWind::GetValueNumber() const
{
    // Reads through the virtual GetValueText, so a class with its own value text gets the matching
    // number.
    return ReadDecimal(GetValueText(kNumberCapacity));
}

std::string NimWind::GetValueText(int capacity) const
{
    // Presence counts, not content: a caption "Yes^" leaves an empty value, and that is returned
    // instead of the label.
    if (m_altValue)
        return Cut(*m_altValue, capacity);
    return GetText(capacity);
}

void NimWind::SetControlID(int id)
{
    if (m_window)
        m_window->setProperty(kControlIdProperty, id);
}

int NimWind::GetControlID() const
{
    if (!m_window)
        return 0;
    // An identifier that was never set reads as 0, because an invalid QVariant converts to 0.
    return m_window->property(kControlIdProperty).toInt();
}

int NimWind::HandleEvent(NimWind* source, int code, std::intptr_t param)
{
    // An override ends the climb by returning without calling this one. The source stays the
    // element that broadcast the event, however far it climbs.
    return m_parent ? m_parent->HandleEvent(source, code, param) : 0;
}

int NimWind::BroadcastEvent(int code, std::intptr_t param)
{
    if (m_quiet)
        return 0;
    // Only this result goes back to the caller; what the listeners return is dropped.
    // NimStateButton takes 0 to mean that nobody moved the focus, and then moves it itself.
    int result = HandleEvent(this, code, param);
    // By index: a handler may add listeners while the event is delivered.
    for (int i = 0; i < m_listeners.Count(); ++i) {
        if (NimWind* listener = m_listeners.At(i))
            listener->HandleEvent(this, code, param);
    }
    return result;
}

void NimWind::AddListener(NimWind* element)
{
    if (element)
        m_listeners.Append(element);
}

int NimWind::CountChildren() const
{
    return m_children.Count();
}

// The element must have been made with new, since the destructor deletes its children.
void NimWind::AddChild(NimWind* element)
{
    if (!element)
        return;
    assert((!element->m_parent || element->m_parent == this) && "an element has one parent");
    // A second entry would be destroyed twice.
    if (element->m_parent == this
        && std::find(m_children.begin(), m_children.end(), element) != m_children.end())
        return;
    element->m_parent = this;
    m_children.Append(element);
}

NimWind* NimWind::FindByTag(const FieldTag& tag)
{
    if (m_tag == tag)
        return this;
    for (NimWind* child : m_children) {
        if (NimWind* found = child ? child->FindByTag(tag) : nullptr)
            return found;
    }
    return nullptr;
}

NimWind* NimWind::FindByText(std::string_view text)
{
    // Elements without a widget have an empty text, so an empty search would stop at the first of
    // them.
    if (text.empty())
        return nullptr;
    if (GetText(kTextCapacity) == text)
        return this;
    for (NimWind* child : m_children) {
        if (NimWind* found = child ? child->FindByText(text) : nullptr)
            return found;
    }
    return nullptr;
}

const NimList<NimWind>& NimWind::GetChildren() const
{
    return m_children;
}

std::uint32_t NimWind::GetFlags() const
{
    return m_flags;
}

std::uint32_t NimWind::SetFlags(std::uint32_t flags)
{
    std::uint32_t old = m_flags;
    m_flags = flags;
    return old;
}

void NimWind::AddFlags(std::uint32_t flags)
{
    m_flags |= flags;
}

void NimWind::SetQuiet(bool quiet)
{
    m_quiet = quiet;
}

void NimWind::SetConstraint(const Constraint* constraint)
{
    // Only the pointer is kept and it is not deleted here, so the constraint must outlive its use
    // by this element.
    m_constraint = constraint;
}

bool NimWind::Validate() const
{
    if (!m_constraint)
        return true;
    return m_constraint->Check(GetValueText(kNumberCapacity));
}

void NimWind::SelectText(int start, int end)
{
    if (!m_window)
        return;
    // A QLineEdit selects its whole text when it gets the focus by Tab or a shortcut; this reason
    // leaves the selection to the calls below. A combo without an edit field just gets the focus.
    m_window->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(m_window))
        elements::SelectInLineEdit(*edit, start, end);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_window))
        elements::SelectInPlainEdit(*plain, start, end);
    else if (auto* combo = qobject_cast<QComboBox*>(m_window); combo && combo->lineEdit())
        elements::SelectInLineEdit(*combo->lineEdit(), start, end);
}

void NimWind::SetFont(const NimFont& font)
{
    if (m_window) {
        QFont qfont(platform::FromAnsi(font.Face()));
        // Sizes come in tenths of a point: 105 gives 10.5. Qt accepts only sizes above zero, so
        // otherwise the default size stays.
        if (font.PointSizeTenths() > 0)
            qfont.setPointSizeF(font.PointSizeTenths() / 10.0);
        m_window->setFont(qfont);
        m_window->update();
    }
    // Style letters and colour are taken over even without a widget.
    SetStyleLetters(font.FirstStyle(), font.SecondStyle());
    m_textColor = font.Color();
}

void NimWind::ShowChild(const FieldTag& tag, bool on)
{
    // The search begins with this element, so its own tag shows or hides the element itself.
    if (NimWind* child = FindByTag(tag))
        child->Show(on);
}

// A hook for classes that draw by the letters; NimStateButton moves its caption to the top on a
// second letter 'T'.
void NimWind::SetStyleLetters(char, char) { }

void NimWind::AddBorder()
{
    if (m_window)
        elements::AddThinBorder(*m_window);
}

void NimWind::SplitValueText()
{
    std::string text = GetText(kTextCapacity);
    // Only the first caret splits: "Yes^1" shows "Yes" and has the value "1", while "A^B^C" has
    // the value "B^C". The caption must be set before this runs.
    std::size_t caret = text.find('^');
    if (caret == std::string::npos)
        return;
    SetText(std::string_view(text).substr(0, caret));
    m_altValue = text.substr(caret + 1);
}

void NimWind::SetListName(std::string_view name)
{
    m_listName = name;
}

std::int32_t NimWind::ReadDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Stops one above the largest 32-bit number, so a long run of digits cannot overflow and
        // -2147483648 can still be reached. "9999999999" ends as 2147483647, and " -12ab" as -12.
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            magnitude = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    return Saturate(negative ? -magnitude : magnitude);
}

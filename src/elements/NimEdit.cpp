#include "elements/NimEdit.h"

#include "elements/TextSelection.h"
#include "elements/ThinBorder.h"
#include "elements/WindowText.h"
#include "platform/Ansi.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextCursor>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

namespace {

constexpr int kScriptControlId = 1;

/// Tells the element about its editor's focus: before Qt handles a gain or a loss, and
/// after it has handled a loss.
struct FocusHooks {
    std::function<void()> beforeIn;
    std::function<void(Qt::FocusReason)> beforeOut;
    std::function<void(Qt::FocusReason)> afterOut;
};

template <typename Editor> class HookedEditor : public Editor {
public:
    HookedEditor(QWidget* parent, FocusHooks hooks)
        : Editor(parent)
        , m_hooks(std::move(hooks))
    {
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        m_hooks.beforeIn();
        Editor::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        const Qt::FocusReason reason = event->reason();
        m_hooks.beforeOut(reason);
        Editor::focusOutEvent(event);
        m_hooks.afterOut(reason);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        Editor::keyPressEvent(event);
        // A line has no line above or below; passed on, the page would move the focus.
        const bool upOrDown = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
        if constexpr (std::is_same_v<Editor, QLineEdit>) {
            if (upOrDown && !(event->modifiers() & ~Qt::KeypadModifier))
                event->accept();
        }
    }

private:
    FocusHooks m_hooks;
};

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// A context menu or a combo's list does not take the focus from the edit on the platform
// the wizard was made for, so the edit has not been left.
bool LeavesTheEdit(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason;
}

} // namespace

NimEdit::NimEdit(const ElementLine& line, NimWind* parent)
    : QWidget(ParentWindow(parent))
{
    const std::uint32_t defaultFlags = line.defaultFlags;
    SetFlags(defaultFlags);
    Build(parent, line.tag, line.rect, kScriptControlId, line.rect.Height() > kSingleLineMaxHeight,
        !(defaultFlags & kFlagNoBorder), line.groupStart);
    SetText(line.text);
}

NimEdit::NimEdit(
    NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId, std::uint32_t flags)
    : QWidget(ParentWindow(parent))
{
    SetFlags(flags);
    Build(parent, tag, rect, controlId, false, true, flags & kFlagGroupStart);
    if (!(flags & kFlagNoBorder))
        AddBorder();
}

NimEdit::~NimEdit()
{
    // The editor would report the loss of its focus while it goes, after this part of the
    // element is gone; it goes first, and quietly.
    SetQuiet(true);
    QWidget* editor = Editor();
    m_lineEdit = nullptr;
    m_plainEdit = nullptr;
    delete editor;
}

void NimEdit::Build(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId,
    bool multiLine, bool sunkenEdge, bool groupStart)
{
    FocusHooks hooks { [this] { FocusGained(); },
        [this](Qt::FocusReason reason) { FocusLost(reason); },
        [this](Qt::FocusReason reason) { FocusLeft(reason); } };
    QWidget* editor = nullptr;
    if (multiLine) {
        m_plainEdit = new HookedEditor<QPlainTextEdit>(this, std::move(hooks));
        m_plainEdit->setTabChangesFocus(true);
        m_plainEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_plainEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_plainEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_plainEdit->setFrameStyle(
            sunkenEdge ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
        editor = m_plainEdit;
    } else {
        m_lineEdit = new HookedEditor<QLineEdit>(this, std::move(hooks));
        m_lineEdit->setFrame(sunkenEdge);
        editor = m_lineEdit;
    }
    editor->setGeometry(this->rect());
    setFocusProxy(editor);
    if (groupStart) {
        setProperty(kGroupStartProperty, true);
        editor->setProperty(kGroupStartProperty, true);
    }

    if (parent)
        parent->AddChild(this);
    PlaceWindow(this, tag, rect, controlId);
}

void NimEdit::SetBounds(const NimRect& rect)
{
    NimWind::SetBounds(rect);
    // A hidden widget hears of its new size only when it is shown.
    Editor()->setGeometry(this->rect());
}

void NimEdit::SetText(std::string_view text)
{
    if (m_plainEdit) {
        // A multi-line value keeps its lines apart with CR LF, as the record has them.
        m_plainEdit->setPlainText(platform::FromAnsi(ReplaceAll(std::string(text), "\r\n", "\n")));
    } else {
        m_lineEdit->setText(platform::FromAnsi(text));
    }
}

std::string NimEdit::GetText(int capacity) const
{
    std::string text = platform::ToAnsi(elements::GetWindowText(*Editor()));
    if (m_plainEdit)
        text = ReplaceAll(std::move(text), "\n", "\r\n");
    std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

void NimEdit::SelectText(int start, int end)
{
    Editor()->setFocus(Qt::OtherFocusReason);
    if (m_lineEdit)
        elements::SelectInLineEdit(*m_lineEdit, start, end);
    else
        elements::SelectInPlainEdit(*m_plainEdit, start, end);
}

void NimEdit::AddBorder()
{
    elements::AddThinBorder(*Editor());
}

bool NimEdit::IsGroupStart() const
{
    return property(kGroupStartProperty).toBool();
}

QWidget* NimEdit::Editor() const
{
    if (m_lineEdit)
        return m_lineEdit;
    return m_plainEdit;
}

void NimEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Editor()->setGeometry(rect());
}

void NimEdit::FocusGained()
{
    if (m_lineEdit) {
        m_lineEdit->selectAll();
        return;
    }
    m_plainEdit->selectAll();
    m_plainEdit->ensureCursorVisible();
}

void NimEdit::FocusLost(Qt::FocusReason reason)
{
    if (!LeavesTheEdit(reason))
        return;
    if (m_lineEdit) {
        m_lineEdit->setCursorPosition(0);
        return;
    }
    QTextCursor cursor = m_plainEdit->textCursor();
    cursor.setPosition(0);
    m_plainEdit->setTextCursor(cursor);
}

void NimEdit::FocusLeft(Qt::FocusReason reason)
{
    if (LeavesTheEdit(reason))
        BroadcastEvent(evEditLeft, 0);
}

#include "elements/NimPopup.h"

#include "elements/ActivationKey.h"
#include "elements/ColumnMenu.h"
#include "elements/Constraint.h"
#include "elements/SelectionMessage.h"
#include "platform/Ansi.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view kSelectionText = "A selection must be made from the %s popup menu";

// The list's "nothing chosen" line: empty, blank or the empty mark.
bool IsBlankChoice(std::string_view text)
{
    return IsEmptyMark(text) || text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

NimPopup::NimPopup(const ElementLine& line, NimWind* parent)
    : NimPushButton(parent, kPlainNoTabStop)
    , m_menu(new ColumnMenu(this))
{
    TakeArguments(line);
    // Reached by Tab like every control; Space, Down or F4 open it.
    setFocusPolicy(Qt::StrongFocus);
    // Enter belongs to the page; a popup with the focus is never drawn as its default.
    setAutoDefault(false);
    FillFromList(*line.list);
    // The text that means no choice is what the popup shows before one, the script's caption
    // or line 0 of the list: were it the script's caption while line 0 is shown, a required
    // popup would pass untouched.
    std::string shown = GetValueText(kInitialTextCapacity);
    m_initialText = IsEmptyMark(shown) ? std::string() : shown;
}

NimPopup::~NimPopup() = default;

void NimPopup::FillFromList(const NimStringList& list)
{
    m_menu->Clear();
    m_choiceMade = false;
    m_firstLineShown = list.Count() > 0 && !(GetFlags() & kFlagKeepPopupCaption);
    SetListName(list.GetName());
    ColumnMenu* current = m_menu;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string_view line = std::string_view(list.At(i)).substr(0, kLineCapacity - 1);
        const int id = i + 1;
        if (line.starts_with("-|"))
            current->AddItem(id, platform::FromAnsi(line.substr(2)), true);
        else if (line.starts_with("->"))
            current = m_menu->AddSubMenu(platform::FromAnsi(line.substr(2)));
        else if (line.starts_with("--"))
            current = m_menu;
        else
            current->AddItem(id, platform::FromAnsi(line));
        if (i == 0 && !(GetFlags() & kFlagKeepPopupCaption))
            SetText(line);
    }
}

void NimPopup::OpenMenu()
{
    QPointer<QPushButton> alive(this);
    const bool hadFocus = hasFocus();
    QTimer::singleShot(0, m_menu, [this] { AnnounceExpanded(); });
    const int id = m_menu->Exec(mapToGlobal(QPoint(0, 0)));
    if (!alive)
        return;
    AnnounceExpanded();
    // The keyboard goes on from the popup, whatever window the menu left active.
    if (hadFocus) {
        if (!window()->isActiveWindow())
            window()->activateWindow();
        setFocus(Qt::PopupFocusReason);
    }
    setDefault(false);
    update();
    ChoiceMade(id);
}

void NimPopup::AnnounceExpanded()
{
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void NimPopup::SetValueText(std::string_view text)
{
    // Refilling the page with the choice it shows must not take that choice away. A popup
    // not yet on show is being filled from what an earlier run or language stored, and a
    // stored line of the list was chosen then, even one equal to what it shows first.
    const bool same = text == GetValueText(kLineCapacity);
    const bool stored = !m_shown && m_firstLineShown;
    m_choiceMade
        = !IsBlankChoice(text) && (text != m_initialText || (m_choiceMade && same) || stored);
    SetText(text);
}

bool NimPopup::Validate() const
{
    const Constraint* constraint = GetConstraint();
    if (!constraint || !(constraint->GetFlags() & Constraint::kFlagRequired))
        return true;
    const std::string shown = GetValueText(kNumberCapacity);
    if (!IsBlankChoice(shown) && (m_choiceMade || shown != m_initialText))
        return true;
    elements::ShowSelectionRequired(kSelectionText, GetListName());
    return false;
}

void NimPopup::showEvent(QShowEvent* event)
{
    m_shown = true;
    NimPushButton::showEvent(event);
}

void NimPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        NimPushButton::mousePressEvent(event);
        return;
    }
    // The button itself is not pressed, so it sends no command.
    event->accept();
    OpenMenu();
}

void NimPopup::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (isEnabled() && (key == Qt::Key_Space || key == Qt::Key_Down || key == Qt::Key_F4)) {
        event->accept();
        OpenMenu();
        return;
    }
    // Enter is the page's, as in a text field; the popup sends no command of its own.
    if (elements::IsActivationKey(*event, elements::ActivationKeys::Enter)) {
        event->ignore();
        return;
    }
    NimPushButton::keyPressEvent(event);
}

void NimPopup::ChoiceMade(int id)
{
    if (id < 1 || id > kLastHandledChoice)
        return;
    std::optional<QString> text = m_menu->ItemText(id);
    if (!text)
        return;
    const std::string chosen = platform::ToAnsi(*text).substr(0, kLineCapacity - 1);
    SetText(chosen);
    m_choiceMade = !IsBlankChoice(chosen);
    SetValue(id - 1);
    BroadcastEvent(evChoiceMade, id);
}

void NimPopup::paintEvent(QPaintEvent* event)
{
    NimPushButton::paintEvent(event);
    // A closed popup looks like one: an arrow at its right, where a combo box has it.
    QPainter painter(this);
    QStyleOption arrow;
    arrow.initFrom(this);
    const int size = std::max(5, std::min(height() - 8, 9));
    arrow.rect = QRect(width() - size - 5, (height() - size) / 2, size, size);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

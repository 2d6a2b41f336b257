#include "elements/NimGroupWindow.h"

#include "elements/FocusChain.h"
#include "elements/NimControl.h"
#include "script/NimStrStream.h"

#include <QFocusEvent>

namespace {

// Compares pointers only: the element may be half destroyed.
bool Contains(const NimWind& root, const NimWind* element)
{
    for (const NimWind* child : root.GetChildren()) {
        if (child && (child == element || Contains(*child, element)))
            return true;
    }
    return false;
}

bool CanTakeFocus(const NimWind* member)
{
    const QWidget* window = member ? member->Window() : nullptr;
    // A member that merely waits for its page to be shown is not isHidden, so it still counts.
    return window && window->isEnabled() && !window->isHidden();
}

} // namespace

NimGroupWindow::NimGroupWindow(const ElementLine& line, NimWind* parent)
    : NimBasicGroup(line, parent)
{
}

NimGroupWindow::~NimGroupWindow() = default;

void NimGroupWindow::EndGroup()
{
    // Tab reaches the group, which hands the focus to its choice. Qt gives a checked radio
    // button its tab stop back, which leads to the same place.
    for (NimWind* member : GetChildren()) {
        // Just the tab bit goes, so a member that took the focus on a click still does. Members
        // added later would keep their tab stop.
        QWidget* window = member ? member->Window() : nullptr;
        if (window && (window->focusPolicy() & Qt::TabFocus))
            window->setFocusPolicy(Qt::FocusPolicy(window->focusPolicy() & ~Qt::TabFocus));
    }
    if ((GetFlags() & kFlagFirstChildOn) && CountChildren() > 0 && GetChildren().At(0))
        GetChildren().At(0)->SetValueText("1");
}

std::string NimGroupWindow::GetValueText(int capacity) const
{
    NimControl* choice = Choice();
    return choice ? choice->GetValueText(capacity) : std::string();
}

void NimGroupWindow::SetValueText(std::string_view text)
{
    NimWind* found = FindByText(text);
    // A member whose caption carries a value after '^' records that value; it is found by it.
    for (int i = 0; !found && !text.empty() && i < CountChildren(); ++i) {
        NimWind* member = GetChildren().At(i);
        // The qualified call skips NimControl's version, which gives an empty text for a boolean
        // member that is off and would hide it from this search.
        if (member && member->NimWind::GetValueText(kTextCapacity) == text)
            found = member;
    }
    auto* member = dynamic_cast<NimControl*>(found);
    if (!member || member == Choice())
        return;
    if (NimControl* old = Choice())
        old->SetValue(0);
    // The choice is recorded after this call: were it recorded before, HandleEvent would take the
    // announcement for no change and send no evGroupChanged.
    member->SetValue(1);
    SetChoice(member);
}

int NimGroupWindow::HandleEvent(NimWind* source, int code, std::intptr_t param)
{
    switch (code) {
    case evValueChanged: {
        auto* member = dynamic_cast<NimControl*>(source);
        // Zero is ignored, so the old choice going off in the next step does not become a choice
        // itself.
        if (param != 0 && member && member != Choice()) {
            if (NimControl* old = Choice())
                old->SetValue(0);
            SetChoice(member);
            BroadcastEvent(evGroupChanged, reinterpret_cast<std::intptr_t>(source));
        }
        return 1;
    }
    case evFocusPrevious:
    case evFocusNext:
        // evFocusNext also goes backward while the group is passing on a Shift+Tab, so the walk
        // does not turn round.
        if (GetParent())
            FocusPastGroup(code == evFocusNext && !(m_handingFocus && m_handingBackward));
        return 1;
    default:
        return NimBasicGroup::HandleEvent(source, code, param);
    }
}

NimWind* NimGroupWindow::CurrentChoice() const
{
    return Choice();
}

void NimGroupWindow::focusInEvent(QFocusEvent* event)
{
    // Moving the focus below may bring it back to the group; the flag ends such a nested call at
    // once.
    if (m_handingFocus)
        return;
    bool backward = event->reason() == Qt::BacktabFocusReason;
    m_handingFocus = true;
    m_handingBackward = backward;
    NimControl* choice = Choice();
    NimWind* target = CanTakeFocus(choice) ? choice : nullptr;
    for (int i = 0; !target && i < CountChildren(); ++i) {
        if (CanTakeFocus(GetChildren().At(i)))
            target = GetChildren().At(i);
    }
    if (target)
        target->Window()->setFocus(event->reason());
    else
        FocusPastGroup(!backward);
    m_handingFocus = false;
    m_handingBackward = false;
}

NimControl* NimGroupWindow::Choice() const
{
    // A member destroyed on its own has left the element tree first.
    return m_currentChoice && Contains(*this, m_currentChoiceElement) ? m_currentChoice : nullptr;
}

void NimGroupWindow::SetChoice(NimControl* member)
{
    m_currentChoice = member;
    m_currentChoiceElement = member;
}

bool NimGroupWindow::FocusPastGroup(bool forward)
{
    return elements::MoveFocusFrom(*elements::FocusContainer(*this), this, forward);
}

bool NimGroupWindow::StepChoice(NimWind* from, bool forward)
{
    const int count = CountChildren();
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (GetChildren().At(i) == from)
            index = i;
    }
    if (index < 0)
        return false;
    for (int step = 1; step < count; ++step) {
        // Adding count - step keeps the sum from going negative: with 4 members, backward from 0
        // gives (0 + 3) % 4 = 3, and forward from 3 gives 0. The loop ends before it would come
        // back to the starting member.
        NimWind* next = GetChildren().At((index + (forward ? step : count - step)) % count);
        auto* member = dynamic_cast<NimControl*>(next);
        if (!member || !CanTakeFocus(member))
            continue;
        member->Window()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // As a click on it: the group switches the old choice off.
        if (member->GetValue() == 0)
            member->SetValue(1);
        return true;
    }
    return false;
}

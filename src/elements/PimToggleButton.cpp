#include "elements/PimToggleButton.h"

#include "elements/ActivationKey.h"
#include "elements/NimGroupWindow.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PimToggleButton::PimToggleButton(const ElementLine& line, NimWind* parent)
    : QAbstractButton(ParentWindow(parent))
    , NimControl(parent)
{
    SetTag(line.tag);
    SetWindow(this);
    SetControlID(line.controlId);
    SetCommand(line.command);
    SetText(line.text);
    m_bitmaps = elements::BitmapPair(line.word);
    SetFlags(static_cast<std::uint32_t>(line.flags) | kFlagBoolean);
    if (line.groupStart)
        setProperty(kGroupStartProperty, true);
    // A group makes its members one tab stop between them.
    setFocusPolicy(Qt::StrongFocus);
    SetBounds(line.rect);
    if (parentWidget())
        show();
}

PimToggleButton::~PimToggleButton() = default;

std::int32_t PimToggleButton::SetValue(std::int32_t value)
{
    std::int32_t old = NimControl::SetValue(value);
    setDown(value != 0);
    update();
    if ((old != 0) != (value != 0)) {
        // Qt's own buttons say so when they are checked; this one keeps its state itself.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    return old;
}

void PimToggleButton::SetValueText(std::string_view text)
{
    // What it recorded must refill it as on, or the next collection would record it empty.
    if (!text.empty() && text == NimWind::GetValueText(kTextCapacity)) {
        SetValue(1);
        return;
    }
    NimControl::SetValueText(text);
}

void PimToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // By the value as well: a keyboard click takes Qt's pressed look away from a button that
    // is on.
    m_bitmaps.Paint(painter, isDown() || GetValue() != 0, rect());
}

void PimToggleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    if (rect().contains(event->position().toPoint()))
        Toggle();
    QAbstractButton::mouseReleaseEvent(event);
    // Qt's release leaves the pressed look; a button that is on shows it again.
    SetValue(GetValue());
}

void PimToggleButton::Toggle()
{
    if (!(GetFlags() & kFlagSwitchOnOnly) || GetValue() == 0)
        SetValue(1 - GetValue());
}

void PimToggleButton::focusInEvent(QFocusEvent*)
{
    update();
}

void PimToggleButton::focusOutEvent(QFocusEvent*)
{
    update();
}

void PimToggleButton::keyPressEvent(QKeyEvent* event)
{
    if (elements::TakeActivationKey(
            *event, elements::ActivationKeys::EnterOrSpace, [this] { Toggle(); }))
        return;
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    switch (plain ? event->key() : 0) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (auto* group = dynamic_cast<NimGroupWindow*>(GetParent())) {
            event->accept();
            group->StepChoice(this, event->key() == Qt::Key_Right || event->key() == Qt::Key_Down);
            return;
        }
        break;
    default:
        break;
    }
    // Qt's own button keys would press it down and click it a second time.
    event->ignore();
}

void PimToggleButton::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

#include "elements/NimBasicDialog.h"

#include "elements/Accessibility.h"
#include "elements/ActivationKey.h"
#include "elements/CHoverButton.h"
#include "elements/FocusChain.h"
#include "elements/FocusRing.h"
#include "elements/LabelArea.h"
#include "elements/ThinBorder.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

NimBasicDialog::NimBasicDialog(const ElementLine& line, NimWind* parent)
    : QDialog(ParentWindow(parent))
{
    // QDialog turns every widget flag into a window of its own; a page lives inside its
    // parent's window.
    setWindowFlags(Qt::Widget);
    elements::InstallAccessibility();

    SetTag(line.tag);
    if (parent)
        parent->AddChild(this);
    SetWindow(this);
    new elements::FocusRing(this);
    SetBounds(line.rect);
    if (parentWidget())
        show();
}

NimBasicDialog::~NimBasicDialog() = default;

void NimBasicDialog::MakeDefaultButton(NimWind* button)
{
    if (!button || button->GetControlID() == 0)
        return;
    m_defaultButton = button;
    m_defaultButtonWindow = button->Window();
    ApplyDefaultButton();
}

void NimBasicDialog::RestoreDefaultButton()
{
    ApplyDefaultButton();
    // A screen reader announces the page by its title before the control that has the focus.
    if (isVisible()) {
        QAccessibleEvent shown(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&shown);
    }
    if (QWidget* first = elements::FirstTabStop(*this))
        first->setFocus(Qt::TabFocusReason);
}

void NimBasicDialog::ApplyDefaultButton()
{
    if (!m_defaultButton || !m_defaultButtonWindow || m_defaultButton->GetControlID() == 0)
        return;
    auto* button = qobject_cast<QPushButton*>(m_defaultButtonWindow.data());
    if (!button)
        return;
    // QDialog keeps one default only among the buttons of a top-level dialog; a page is none.
    for (QPushButton* other : findChildren<QPushButton*>()) {
        if (other != button)
            other->setDefault(false);
    }
    button->setDefault(true);
}

QAbstractButton* NimBasicDialog::DefaultButtonOnShow() const
{
    auto* button = qobject_cast<QAbstractButton*>(m_defaultButtonWindow.data());
    return button && button->isEnabled() && button->isVisible() ? button : nullptr;
}

CHoverButton* NimBasicDialog::ContinueButton() const
{
    CHoverButton* found = nullptr;
    // The buttons are no Q_OBJECT classes: Qt's own cast would take any button for them.
    for (QWidget* widget : findChildren<QWidget*>()) {
        auto* button = dynamic_cast<CHoverButton*>(widget);
        if (!button || !button->isVisibleTo(this) || !button->isEnabled()
            || button->GetCommand() == 0)
            continue;
        const bool named = button->BitmapWord().starts_with("CONT");
        const bool foundNamed = found && found->BitmapWord().starts_with("CONT");
        if (!found || (named && !foundNamed) || (named == foundNamed && button->x() > found->x()))
            found = button;
    }
    return found;
}

QWidget* NimBasicDialog::DefaultCommandButton() const
{
    if (QAbstractButton* button = DefaultButtonOnShow())
        return button;
    return ContinueButton();
}

bool NimBasicDialog::RunDefaultCommand()
{
    if (QAbstractButton* button = DefaultButtonOnShow()) {
        button->click();
        return true;
    }
    CHoverButton* found = ContinueButton();
    if (!found)
        return false;
    found->BroadcastEvent(found->GetCommand(), 0);
    return true;
}

void NimBasicDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // The picture lets clicks through; one on a control's label is one on the control.
    m_pressedLabel = event->button() == Qt::LeftButton
        ? elements::ControlLabelledAt(*this, event->position().toPoint())
        : nullptr;
    if (m_pressedLabel) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void NimBasicDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_pressedLabel) {
        QPointer<QWidget> pressed = m_pressedLabel;
        m_pressedLabel = nullptr;
        event->accept();
        if (elements::ControlLabelledAt(*this, event->position().toPoint()) == pressed)
            elements::ClickLabel(*pressed);
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void NimBasicDialog::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void NimBasicDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the page; it belongs to the window around it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    // Enter in a text field, which passes it on: the page's default command.
    if (elements::TakeActivationKey(*event, elements::ActivationKeys::Enter, [this] {
            // A page without a default command lets Enter go by.
            (void)RunDefaultCommand();
        }))
        return;
    if (elements::HandleDialogArrowKey(*this, *event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool NimBasicDialog::focusNextPrevChild(bool next)
{
    // Tab and the buttons' own arrow handling ask here on their way up; the focus stays on
    // the page, which is all the user sees of the window.
    if (elements::MoveFocusWithin(*this, next))
        return true;
    return QDialog::focusNextPrevChild(next);
}

void NimBasicDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    elements::PaintThinBorder(*this);
}

/*
 * Describes the custom elements to assistive technology through Qt's accessibility interfaces.
 * Factory picks an interface class by the widget's dynamic type, and that class corrects the role,
 * name, state, actions or children Qt would report. InstallAccessibility registers Factory for
 * later queries; RefreshAccessibility replaces an interface that Qt cached before the element had
 * its final type. The interfaces keep no copy of an element's state: they read the widget at each
 * query, but the role is fixed when the interface is made.
 */
#include "elements/Accessibility.h"

#include "elements/CHoverButton.h"
#include "elements/FocusRing.h"
#include "elements/NimBasicDialog.h"
#include "elements/NimBasicWindow.h"
#include "elements/NimDibWind.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimPopup.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <vector>

namespace elements {

namespace {

/// Every interface of ours, told apart from Qt's own ones cached before the element was whole.
class ElementAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
};

// Gives just the name set on the widget, without the other sources QAccessibleWidget tries; empty
// when none was set.
QString OwnName(const QWidget& widget)
{
    return widget.accessibleName();
}

// A toggle directly inside a NimGroupWindow is announced as a radio button, any other as a check
// box. The parent is looked at once, at construction, so a later move to another parent does not
// change the role.
class ToggleAccessible : public ElementAccessible {
public:
    explicit ToggleAccessible(PimToggleButton* button)
        : ElementAccessible(button,
            dynamic_cast<NimGroupWindow*>(button->GetParent()) ? QAccessible::RadioButton
                                                               : QAccessible::CheckBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The window text is the value the toggle records, never what the user reads.
        if (t == QAccessible::Name)
            return OwnName(*widget());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Any value other than zero counts as checked.
        s.checked = static_cast<PimToggleButton*>(widget())->GetValue() != 0;
        s.pressed = false;
        return s;
    }
};

// Takes its role from StateKind at construction: kRadioButton gives a radio button, every other
// kind a check box.
class StateButtonAccessible : public ElementAccessible {
public:
    explicit StateButtonAccessible(NimStateButton* button)
        : ElementAccessible(button,
            button->StateKind() == NimStateButton::kRadioButton ? QAccessible::RadioButton
                                                                : QAccessible::CheckBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = OwnName(*widget());
            // An explicit accessible name wins; without one the button's caption is read.
            return own.isEmpty() ? static_cast<QAbstractButton*>(widget())->text() : own;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<QAbstractButton*>(widget())->isChecked();
        return s;
    }
};

class HoverAccessible : public ElementAccessible {
public:
    explicit HoverAccessible(CHoverButton* button)
        : ElementAccessible(button, QAccessible::Button)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The window text is the bitmap word.
        if (t == QAccessible::Name)
            return OwnName(*widget());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // Lit while the pointer is over it; that is no press.
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = false;
        return s;
    }
    QStringList actionNames() const override
    {
        // QAccessibleWidget offers no press, so it is added here; doAction must handle each name
        // added to this list.
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // click() takes the button's normal path, signals included, and does nothing while the
        // button is disabled.
        if (name == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Presents the popup as a combo box: the name is the one set on it, the value is its current text,
// and opening its menu is the action.
class PopupAccessible : public ElementAccessible {
public:
    explicit PopupAccessible(NimPopup* popup)
        : ElementAccessible(popup, QAccessible::ComboBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        auto* popup = static_cast<NimPopup*>(widget());
        switch (t) {
        case QAccessible::Name:
            return OwnName(*popup);
        case QAccessible::Value:
            return popup->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        // Reported whether or not the menu is open, as this interface does not follow the menu.
        s.collapsed = true;
        s.expandable = true;
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList { showMenuAction(), pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // Both names open the menu, so a client that knows only the press action can still use the
        // element.
        if (name == showMenuAction() || name == pressAction())
            static_cast<NimPopup*>(widget())->OpenMenu();
        else
            QAccessibleWidget::doAction(name);
    }
};

/// A combo box whose closed list is no part of what is shown.
class ComboAccessible : public ElementAccessible {
public:
    explicit ComboAccessible(QComboBox* combo)
        : ElementAccessible(combo, QAccessible::ComboBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<QComboBox*>(widget())->currentText();
        return ElementAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = ElementAccessible::state();
        s.hasPopup = true;
        s.expandable = true;
        // Expanded and collapsed are set from one reading, so they cannot contradict each other.
        const bool open = static_cast<QComboBox*>(widget())->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }
    // childCount, child and indexOfChild all rest on View(), so they agree: one child at index 0
    // while the list is open, none while it is closed.
    int childCount() const override { return View() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && View() ? QAccessible::queryAccessibleInterface(View()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares the widgets behind the interfaces, not the interface pointers; -1 stands for
        // null, a closed list or a stranger.
        return child && View() && child->object() == View() ? 0 : -1;
    }

private:
    // The list's widget while it is on screen, otherwise null.
    QWidget* View() const
    {
        QWidget* view = static_cast<QComboBox*>(widget())->view();
        return view && view->isVisible() ? view : nullptr;
    }
};

class PictureAccessible : public ElementAccessible {
public:
    explicit PictureAccessible(NimDibWind* picture)
        : ElementAccessible(picture, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The page's text as the picture shows it, read as one label.
        if (t == QAccessible::Name) {
            // The description carries the picture's texts and is served as the name; the widget's
            // own name is used only when there are none.
            const QString texts = widget()->accessibleDescription();
            return texts.isEmpty() ? OwnName(*widget()) : texts;
        }
        // Left empty because the description may already have been given as the name and would be
        // read twice.
        if (t == QAccessible::Description)
            return QString();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // Disabled only to let clicks through to the controls over it.
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = false;
        return s;
    }
};

/// A page, group or window: only its children on show, and none that lie outside it (the
/// hidden copy of a choice that a page keeps off its edge).
class ContainerAccessible : public ElementAccessible {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : ElementAccessible(widget, role)
    {
    }
    int childCount() const override { return int(Shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // The list is rebuilt at each call, so an index holds only until a child is shown, hidden
        // or moved. With three children and the second hidden, the third has index 1.
        const std::vector<QWidget*> shown = Shown();
        if (index < 0 || index >= int(shown.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const std::vector<QWidget*> shown = Shown();
        // Searches the same filtered list as child(), so the two stay inverse to each other; a
        // hidden or outlying child yields -1.
        auto at = std::find(shown.begin(), shown.end(), child->object());
        return at == shown.end() ? -1 : int(at - shown.begin());
    }

private:
    std::vector<QWidget*> Shown() const
    {
        std::vector<QWidget*> shown;
        QWidget* self = widget();
        for (QObject* o : self->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Separate windows and the focus ring are not content. isHidden() concerns the child
            // itself, so children of a container that is not yet visible can still be listed.
            if (!w || w->isWindow() || w->isHidden() || qobject_cast<FocusRing*>(w))
                continue;
            // Geometry is relative to the container. In one 400 wide, a child starting at x = 400
            // is left out, while one starting at 390 overlaps and stays.
            if (!QRect(QPoint(0, 0), self->size()).intersects(w->geometry()))
                continue;
            shown.push_back(w);
        }
        return shown;
    }
};

// Qt calls this for any object, so others get null and keep Qt's own interface. The first match
// wins: a widget that passes several tests takes the earliest, so the specific elements must stay
// ahead of the general containers.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* toggle = dynamic_cast<PimToggleButton*>(widget))
        return new ToggleAccessible(toggle);
    if (auto* state = dynamic_cast<NimStateButton*>(widget))
        return new StateButtonAccessible(state);
    if (auto* hover = dynamic_cast<CHoverButton*>(widget))
        return new HoverAccessible(hover);
    if (auto* popup = dynamic_cast<NimPopup*>(widget))
        return new PopupAccessible(popup);
    // Both tests are needed: a plain QComboBox that is not a NimWind is left to Qt.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && dynamic_cast<NimWind*>(widget))
        return new ComboAccessible(combo);
    if (auto* picture = dynamic_cast<NimDibWind*>(widget))
        return new PictureAccessible(picture);
    if (dynamic_cast<NimBasicDialog*>(widget))
        return new ContainerAccessible(widget, QAccessible::Pane);
    if (dynamic_cast<NimGroupWindow*>(widget))
        return new ContainerAccessible(widget, QAccessible::Grouping);
    if (dynamic_cast<NimBasicWindow*>(widget))
        return new ContainerAccessible(widget, QAccessible::Grouping);
    // The registration window, the root of the element tree.
    if (dynamic_cast<NimWind*>(widget) && qobject_cast<QDialog*>(widget))
        return new ContainerAccessible(widget, QAccessible::Dialog);
    return nullptr;
}

} // namespace

// Call this once the element is fully constructed: during a base constructor, dynamic_cast sees
// only the part built so far, and Factory would choose wrongly or not at all.
void RefreshAccessibility(QWidget* widget)
{
    if (!widget)
        return;
    // Qt makes an interface for a widget the first time one is asked for, which can be while
    // the element is still being made and looks like its Qt base only; that one goes.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(widget);
    // An interface of ours is kept, which makes repeated calls harmless, but its role is not
    // worked out again.
    if (cached && dynamic_cast<ElementAccessible*>(cached))
        return;
    // Factory is called directly because a query through Qt would return the cached interface
    // again.
    QAccessibleInterface* ours = Factory(QString(), widget);
    if (!ours)
        return;
    // The old interface is deleted before ours is registered, so the widget has one at a time;
    // pointers to the old one are invalid from here on. Qt's cache then owns the new one.
    if (cached)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    QAccessible::registerAccessibleInterface(ours);
}

void InstallAccessibility()
{
    // The initialiser of a static local runs once, so repeated calls do not install Factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace elements

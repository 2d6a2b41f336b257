/*
 * Describes the program's elements to assistive technology. Qt calls Factory when an interface is
 * wanted for an object; ElementFactory chooses the class by the widget's real type, and other
 * widgets go to ScreenPixelsAccessible. The interfaces keep no copy of a widget's state but read
 * it at each question, and turn positions into screen pixels through ScreenRect.
 * InstallAccessibility has to run before Qt will use any of this by itself, and
 * RefreshAccessibility replaces an interface that Qt made too early.
 */
#include "elements/Accessibility.h"

#include "elements/CHoverButton.h"
#include "elements/ChoiceAccessible.h"
#include "elements/ColumnMenu.h"
#include "elements/FocusRing.h"
#include "elements/LabelArea.h"
#include "elements/NavigationShortcut.h"
#include "elements/NimBasicDialog.h"
#include "elements/NimBasicWindow.h"
#include "elements/NimDibWind.h"
#include "elements/NimEdit.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimPopup.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"
#include "elements/ScreenPixelsAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace elements {

namespace {

/// Every interface of ours, told apart from Qt's own ones cached before the element was whole.
class ElementAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    // A widget that is not visible has an empty rectangle rather than the place it would take.
    QRect rect() const override
    {
        const QWidget* self = widget();
        return self && self->isVisible() ? ScreenRect(*self, self->rect()) : QRect();
    }
};

// Empty when no name was set; each caller decides what to fall back on.
QString OwnName(const QWidget& widget)
{
    return widget.accessibleName();
}

/// A check box or radio button: ticked by Toggle or Press as by the space bar.
class CheckableAccessible : public ElementAccessible {
public:
    using ElementAccessible::ElementAccessible;
    QStringList actionNames() const override
    {
        // Our actions come first, ahead of those Qt offers for the widget.
        return QStringList { toggleAction(), pressAction() } + ElementAccessible::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == toggleAction() || name == pressAction())
            Activate();
        else
            ElementAccessible::doAction(name);
    }

protected:
    // Does what both actions stand for; doAction calls it for either name, so the two cannot drift
    // apart.
    virtual void Activate() = 0;
};

class ToggleAccessible : public CheckableAccessible {
public:
    // The role is settled here, from the parent the button has at this moment: a radio button
    // inside a NimGroupWindow, a check box anywhere else. An interface made before the button has
    // that parent would keep the wrong role.
    explicit ToggleAccessible(PimToggleButton* button)
        : CheckableAccessible(button,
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
        // Ticked means any value but 0.
        s.checked = static_cast<PimToggleButton*>(widget())->GetValue() != 0;
        s.pressed = false;
        return s;
    }

protected:
    void Activate() override { ActivateToggle(*widget()); }
};

class StateButtonAccessible : public CheckableAccessible {
public:
    // One kind is a radio button; every other kind is announced as a check box. As with the
    // toggle, this is decided once.
    explicit StateButtonAccessible(NimStateButton* button)
        : CheckableAccessible(button,
            button->StateKind() == NimStateButton::kRadioButton ? QAccessible::RadioButton
                                                                : QAccessible::CheckBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = OwnName(*widget());
            // Unlike the toggle's, this button's text is fit to be read out, so it serves when no
            // name was set.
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

protected:
    void Activate() override
    {
        auto* button = static_cast<QAbstractButton*>(widget());
        // click() sends the signals a real press would, so the program's handlers run as usual.
        if (button->isEnabled())
            button->click();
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
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // Goes through click() so that the action has the same effect as the mouse.
        if (name == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // The shortcut is given for the press action alone; for other actions, or when the button
        // has none, Qt's answer stands.
        const QKeySequence shortcut = NavigationShortcut(*widget());
        if (name == pressAction() && !shortcut.isEmpty())
            return { shortcut.toString(QKeySequence::NativeText) };
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

/// A text field's frame: the editor inside it is the control, and it alone has the focus.
class WrapperAccessible : public ElementAccessible {
public:
    explicit WrapperAccessible(QWidget* wrapper)
        : ElementAccessible(wrapper, QAccessible::Grouping)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = ElementAccessible::state();
        s.focused = false;
        s.focusable = false;
        return s;
    }
};

/// The chosen one of a combo's rows, or none.
QAccessible::State RowState(bool chosen, bool open)
{
    // Rows are still listed while the choices are closed; they are then marked offscreen instead
    // of being left out.
    QAccessible::State s;
    s.selectable = true;
    s.selected = chosen;
    s.offscreen = !open;
    return s;
}

/// A combo box's list of choices as its one child, kept as long as the combo.
class ComboBase : public ElementAccessible {
public:
    ComboBase(QWidget* widget)
        : ElementAccessible(widget, QAccessible::ComboBox)
    {
    }
    // The list was registered by hand under its own id, so it must be removed by hand as well. An
    // id of 0 means it was never asked for.
    ~ComboBase() override
    {
        if (m_list)
            QAccessible::deleteAccessibleInterface(m_list);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0)
            return nullptr;
        // Made on the first request and not in the constructor, where the virtual Rows() of the
        // derived class could not be reached yet. Later calls return the same object, so its id
        // stays the same for the combo's lifetime.
        if (!m_list) {
            m_list = QAccessible::registerAccessibleInterface(new ChoiceListAccessible(
                const_cast<ComboBase*>(this), Rows(), [this] { return IsOpen(); }));
        }
        return QAccessible::accessibleInterface(m_list);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Asking for child 0 makes the list if there is none yet, then the two are compared by
        // address.
        return child && child == ComboBase::child(0) ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = ElementAccessible::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = IsOpen();
        s.collapsed = !IsOpen();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList { showMenuAction(), pressAction() } + ElementAccessible::actionNames();
    }
    void doAction(const QString& name) override
    {
        // Both names open the list; neither closes it.
        if (name == showMenuAction() || name == pressAction())
            Open();
        else
            ElementAccessible::doAction(name);
    }

protected:
    // Asked for once, when the list is made. The functions returned must therefore look at the
    // widget each time they are called and not hold a copy of its rows, or later changes would not
    // be seen.
    virtual ChoiceRows Rows() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void Open() = 0;

private:
    // 0 until the list is made; mutable because child() is const and makes it.
    mutable QAccessible::Id m_list = 0;
};

/// Every item of a popup's menu and its sub-menus, in the order the list gives them.
std::vector<std::pair<ColumnMenu*, int>> MenuItems(ColumnMenu* menu)
{
    // A sub-menu's entries take the place of the entry that opens it, one level deep: A, a
    // sub-menu with B and C, then D gives the rows A, B, C, D, numbered 0 to 3. Each item keeps
    // the menu it is in and its index there, since EntryText and EntryRect are asked of that menu.
    std::vector<std::pair<ColumnMenu*, int>> items;
    for (int i = 0; i < menu->EntryCount(); ++i) {
        if (ColumnMenu* sub = menu->SubMenu(i)) {
            for (int j = 0; j < sub->EntryCount(); ++j)
                items.emplace_back(sub, j);
        } else {
            items.emplace_back(menu, i);
        }
    }
    return items;
}

// Presents a popup and its menu as a combo box whose rows are numbered by MenuItems. All the row
// functions must use that same numbering.
class PopupAccessible : public ComboBase {
public:
    explicit PopupAccessible(NimPopup* popup)
        : ComboBase(popup)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        auto* popup = static_cast<NimPopup*>(widget());
        switch (t) {
        case QAccessible::Name: {
            // Unlabelled, a popup is known by its choice.
            const QString own = OwnName(*popup);
            return own.isEmpty() ? popup->text() : own;
        }
        case QAccessible::Value:
            return popup->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }

protected:
    ChoiceRows Rows() const override
    {
        auto* popup = static_cast<NimPopup*>(widget());
        ChoiceRows rows;
        rows.count = [popup] { return int(MenuItems(popup->Menu()).size()); };
        // The items are gathered anew on each call, so a row number from before the menu shrank
        // can lie past the end; it then gives empty text.
        rows.text = [popup](int row) {
            const auto items = MenuItems(popup->Menu());
            return row < int(items.size())
                ? items[std::size_t(row)].first->EntryText(items[std::size_t(row)].second)
                : QString();
        };
        rows.rect = [popup](int row) {
            const auto items = MenuItems(popup->Menu());
            // The test is on the item's own menu: the main menu may be open while the sub-menu
            // holding this row is not. A row without a place on the screen is given the popup's
            // own rectangle.
            if (row < int(items.size()) && items[std::size_t(row)].first->isVisible()) {
                auto [menu, entry] = items[std::size_t(row)];
                return ScreenRect(*menu, menu->EntryRect(entry));
            }
            return ScreenRect(*popup, popup->rect());
        };
        rows.state = [popup](int row) {
            const auto items = MenuItems(popup->Menu());
            // The choice is found by its text, so entries with equal texts all count as chosen.
            const bool chosen = row < int(items.size())
                && items[std::size_t(row)].first->EntryText(items[std::size_t(row)].second)
                    == popup->text();
            return RowState(chosen, popup->Menu()->isVisible());
        };
        return rows;
    }
    bool IsOpen() const override { return static_cast<NimPopup*>(widget())->Menu()->isVisible(); }
    void Open() override
    {
        // The menu waits for its choice; the action must return first.
        QPointer<NimPopup> popup(static_cast<NimPopup*>(widget()));
        // By the time this runs the popup may have been destroyed or disabled, so both are tested
        // then and not when the action is asked for.
        QTimer::singleShot(0, popup, [popup] {
            if (popup && popup->isEnabled())
                popup->OpenMenu();
        });
    }
};

class ComboAccessible : public ComboBase {
public:
    explicit ComboAccessible(QComboBox* combo)
        : ComboBase(combo)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // Only the value is answered here; the name is left to Qt.
        if (t == QAccessible::Value)
            return static_cast<QComboBox*>(widget())->currentText();
        return ElementAccessible::text(t);
    }

protected:
    ChoiceRows Rows() const override
    {
        auto* combo = static_cast<QComboBox*>(widget());
        ChoiceRows rows;
        rows.count = [combo] { return combo->count(); };
        rows.text = [combo](int row) { return combo->itemText(row); };
        rows.rect = [combo](int row) {
            QAbstractItemView* view = combo->view();
            // visualRect is relative to the viewport, not to the view, so the viewport must be the
            // widget it is mapped from. With the list closed, each row is given the combo's own
            // rectangle.
            if (view && view->isVisible() && combo->model()) {
                return ScreenRect(*view->viewport(),
                    view->visualRect(combo->model()->index(row, combo->modelColumn())));
            }
            return ScreenRect(*combo, combo->rect());
        };
        rows.state = [combo](int row) {
            // Compared by index, so two rows with the same text stay distinct.
            return RowState(
                row == combo->currentIndex(), combo->view() && combo->view()->isVisible());
        };
        return rows;
    }
    bool IsOpen() const override
    {
        QAbstractItemView* view = static_cast<QComboBox*>(widget())->view();
        return view && view->isVisible();
    }
    void Open() override { static_cast<QComboBox*>(widget())->showPopup(); }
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
            // The picture's texts are kept in the widget's description; the plain name is used
            // only when there are none.
            const QString texts = widget()->accessibleDescription();
            return texts.isEmpty() ? OwnName(*widget()) : texts;
        }
        // Already given as the name; returned here too, it could be read out twice.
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
    // Count, child and index all go by Shown(), which is worked out afresh each time, so they
    // agree with each other. An index holds only until a child is shown, hidden or moved.
    int childCount() const override { return int(Shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> shown = Shown();
        if (index < 0 || index >= int(shown.size()))
            return nullptr;
        // The child's interface is made on demand, through Factory if there is none yet.
        return QAccessible::queryAccessibleInterface(shown[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const std::vector<QWidget*> shown = Shown();
        // Matched by widget, so an interface that stands for no widget of the list, or for one
        // left out of it, gives -1.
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
            // isHidden() is true only for a child that was itself hidden. Testing isVisible()
            // instead would drop all children while the container is not on the screen. Menus and
            // dialogs that are windows of their own are left out although this widget is their
            // parent.
            if (!w || w->isWindow() || w->isHidden() || qobject_cast<FocusRing*>(w))
                continue;
            // Both rectangles are in the container's coordinates. In one 600 wide, a child at x
            // 600 is left out, while one at x 590 and 50 wide still shows 10 pixels and is kept.
            if (!QRect(QPoint(0, 0), self->size()).intersects(w->geometry()))
                continue;
            shown.push_back(w);
        }
        return shown;
    }
};

/// The interface of an element's widget; none for any other object.
QAccessibleInterface* ElementFactory(QObject* object)
{
    // The first match wins, so a class that derives from another one tested here must be tested
    // before it. The caller takes over the interface returned; null means the widget is none of
    // ours.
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
    // A plain QComboBox that is no NimWind is not an element and falls through to null.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && dynamic_cast<NimWind*>(widget))
        return new ComboAccessible(combo);
    if (auto* picture = dynamic_cast<NimDibWind*>(widget))
        return new PictureAccessible(picture);
    if (auto* menu = dynamic_cast<ColumnMenu*>(widget))
        return MakeMenuAccessible(menu);
    if (dynamic_cast<NimEdit*>(widget))
        return new WrapperAccessible(widget);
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

// Qt asks with the name of the object's class and then of its base classes. The name is ignored,
// because the choice is made by the object's real type.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    // Null passes the object on to the next factory. This must come before the calls below, so
    // that neither ElementFactory nor Wrap answers while MakingQtsOwn() is true.
    if (!qobject_cast<QWidget*>(object) || ScreenPixelsAccessible::MakingQtsOwn())
        return nullptr;
    if (QAccessibleInterface* ours = ElementFactory(object))
        return ours;
    // Qt's own widgets (a field's editor, a message box) are placed in the same pixels.
    return ScreenPixelsAccessible::Wrap(object);
}

} // namespace

// Turns a rectangle in the widget's coordinates into the screen's physical pixels. Qt's own
// coordinates are divided by the scale factor, so without this the place reported would be off on
// a scaled screen.
QRect ScreenRect(const QWidget& widget, const QRect& local)
{
    const QRect global(widget.mapToGlobal(local.topLeft()), local.size());
    const QWidget* top = widget.window();
    const QWindow* window = top ? top->windowHandle() : nullptr;
    const QScreen* screen = window ? window->screen() : widget.screen();
    // The window's ratio comes first. Before the window has a native handle the screen's is used,
    // and 1 when there is no screen either.
    const qreal ratio
        = window ? window->devicePixelRatio() : (screen ? screen->devicePixelRatio() : 1);
    if (!screen || qFuzzyCompare(ratio, 1.0))
        return global;
    // Qt scales each screen about its top-left corner, which stays where the screen has it.
    const QPointF origin = screen->geometry().topLeft();
    // On a screen at (1920, 0) with ratio 2, a widget at (2020, 50) of 100 by 30 lies (100, 50)
    // from the corner; doubled and moved back, it is at (2120, 100) with a size of 200 by 60.
    const QPointF topLeft = (QPointF(global.topLeft()) - origin) * ratio + origin;
    return QRect(topLeft.toPoint(), (QSizeF(global.size()) * ratio).toSize());
}

// To be called once the element is fully made, as the type and role are read from it here. A null
// widget is ignored.
void RefreshAccessibility(QWidget* widget)
{
    if (!widget)
        return;
    // Qt makes an interface for a widget the first time one is asked for, which can be while
    // the element is still being made and looks like its Qt base only; that one goes.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(widget);
    // Ours is already in place; keeping it leaves its id valid for whoever holds it, and makes
    // repeated calls harmless.
    if (cached && dynamic_cast<ElementAccessible*>(cached))
        return;
    QAccessibleInterface* ours = ElementFactory(widget);
    // Not an element, so the interface Qt has for it stays.
    if (!ours)
        return;
    // The old one is removed before the new one is registered, so Qt's cache does not hold two for
    // one widget. Registering hands the new interface over to that cache.
    if (cached)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    QAccessible::registerAccessibleInterface(ours);
}

void InstallAccessibility()
{
    // The initialiser of the static runs once, so further calls do nothing. Interfaces made before
    // the first call are not changed by it; those need RefreshAccessibility.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace elements

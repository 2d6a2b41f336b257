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

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>

#include <algorithm>
#include <vector>

namespace elements {

namespace {

QString OwnName(const QWidget& widget)
{
    return widget.accessibleName();
}

class ToggleAccessible : public QAccessibleWidget {
public:
    explicit ToggleAccessible(PimToggleButton* button)
        : QAccessibleWidget(button,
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
        s.checked = static_cast<PimToggleButton*>(widget())->GetValue() != 0;
        s.pressed = false;
        return s;
    }
};

class StateButtonAccessible : public QAccessibleWidget {
public:
    explicit StateButtonAccessible(NimStateButton* button)
        : QAccessibleWidget(button,
            button->StateKind() == NimStateButton::kRadioButton ? QAccessible::RadioButton
                                                                : QAccessible::CheckBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = OwnName(*widget());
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

class HoverAccessible : public QAccessibleWidget {
public:
    explicit HoverAccessible(CHoverButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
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
        if (name == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

class PopupAccessible : public QAccessibleWidget {
public:
    explicit PopupAccessible(NimPopup* popup)
        : QAccessibleWidget(popup, QAccessible::ComboBox)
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
        if (name == showMenuAction() || name == pressAction())
            static_cast<NimPopup*>(widget())->OpenMenu();
        else
            QAccessibleWidget::doAction(name);
    }
};

class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(NimDibWind* picture)
        : QAccessibleWidget(picture, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The page's text as the picture shows it, read as one label.
        if (t == QAccessible::Name) {
            const QString texts = widget()->accessibleDescription();
            return texts.isEmpty() ? OwnName(*widget()) : texts;
        }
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
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }
    int childCount() const override { return int(Shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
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
            if (!w || w->isWindow() || w->isHidden() || qobject_cast<FocusRing*>(w))
                continue;
            if (!QRect(QPoint(0, 0), self->size()).intersects(w->geometry()))
                continue;
            shown.push_back(w);
        }
        return shown;
    }
};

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

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace elements

#include "elements/ChoiceAccessible.h"

#include "elements/Accessibility.h"
#include "elements/ColumnMenu.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace elements {

namespace {

/// One row: everything it says is asked of its rows when asked, so it is never stale.
class RowAccessible : public QAccessibleInterface {
public:
    RowAccessible(
        QAccessibleInterface* parent, const ChoiceChildren& rows, int row, QAccessible::Role role)
        : m_parent(parent)
        , m_rows(rows)
        , m_row(row)
        , m_role(role)
    {
    }
    bool isValid() const override { return m_parent->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_parent->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_rows.Rows().text(m_row) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override { return m_rows.Rows().rect(m_row); }
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override { return m_rows.Rows().state(m_row); }

private:
    QAccessibleInterface* m_parent;
    const ChoiceChildren& m_rows;
    int m_row;
    QAccessible::Role m_role;
};

class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(ColumnMenu* menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu)
        , m_entries(this, QAccessible::MenuItem, Rows(menu))
    {
    }
    QRect rect() const override
    {
        return widget()->isVisible() ? ScreenRect(*widget(), widget()->rect()) : QRect();
    }
    int childCount() const override { return m_entries.Count(); }
    QAccessibleInterface* child(int index) const override { return m_entries.At(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return m_entries.IndexOf(child);
    }
    QAccessibleInterface* focusChild() const override
    {
        const int lit = static_cast<ColumnMenu*>(widget())->Highlighted();
        return lit >= 0 ? m_entries.At(lit) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < m_entries.Count(); ++i) {
            if (m_entries.Rows().rect(i).contains(x, y))
                return m_entries.At(i);
        }
        return nullptr;
    }

private:
    static ChoiceRows Rows(ColumnMenu* menu)
    {
        ChoiceRows rows;
        rows.count = [menu] { return menu->EntryCount(); };
        rows.text = [menu](int i) { return QString(menu->EntryText(i)).remove(QLatin1Char('&')); };
        rows.rect = [menu](int i) { return ScreenRect(*menu, menu->EntryRect(i)); };
        rows.state = [menu](int i) {
            QAccessible::State s;
            s.focusable = true;
            s.selectable = true;
            const bool lit = menu->Highlighted() == i && menu->isVisible();
            s.focused = lit;
            s.selected = lit;
            s.hasPopup = menu->SubMenu(i) != nullptr;
            s.invisible = !menu->isVisible();
            return s;
        };
        return rows;
    }

    ChoiceChildren m_entries;
};

} // namespace

ChoiceChildren::ChoiceChildren(
    QAccessibleInterface* parent, QAccessible::Role role, ChoiceRows rows)
    : m_parent(parent)
    , m_role(role)
    , m_rows(std::move(rows))
{
}

ChoiceChildren::~ChoiceChildren()
{
    for (QAccessible::Id id : m_ids)
        QAccessible::deleteAccessibleInterface(id);
}

void ChoiceChildren::Sync() const
{
    const int count = std::max(0, m_rows.count());
    if (count == int(m_ids.size()))
        return;
    for (QAccessible::Id id : m_ids)
        QAccessible::deleteAccessibleInterface(id);
    m_ids.clear();
    for (int row = 0; row < count; ++row) {
        m_ids.push_back(QAccessible::registerAccessibleInterface(
            new RowAccessible(m_parent, *this, row, m_role)));
    }
}

int ChoiceChildren::Count() const
{
    Sync();
    return int(m_ids.size());
}

QAccessibleInterface* ChoiceChildren::At(int row) const
{
    Sync();
    if (row < 0 || row >= int(m_ids.size()))
        return nullptr;
    return QAccessible::accessibleInterface(m_ids[std::size_t(row)]);
}

int ChoiceChildren::IndexOf(const QAccessibleInterface* child) const
{
    Sync();
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        if (QAccessible::accessibleInterface(m_ids[i]) == child)
            return int(i);
    }
    return -1;
}

ChoiceListAccessible::ChoiceListAccessible(
    QAccessibleInterface* owner, ChoiceRows rows, std::function<bool()> open)
    : m_owner(owner)
    , m_children(this, QAccessible::ListItem, std::move(rows))
    , m_open(std::move(open))
{
}

bool ChoiceListAccessible::isValid() const
{
    return m_owner->isValid();
}

QWindow* ChoiceListAccessible::window() const
{
    return m_owner->window();
}

QAccessibleInterface* ChoiceListAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < m_children.Count(); ++i) {
        if (m_children.Rows().rect(i).contains(x, y))
            return m_children.At(i);
    }
    return nullptr;
}

int ChoiceListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_children.IndexOf(child);
}

QString ChoiceListAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? m_owner->text(QAccessible::Name) : QString();
}

QRect ChoiceListAccessible::rect() const
{
    return m_owner->rect();
}

QAccessible::State ChoiceListAccessible::state() const
{
    // Closed, the choices are there to be read but not on show.
    QAccessible::State s;
    s.offscreen = !m_open();
    return s;
}

QAccessibleInterface* MakeMenuAccessible(ColumnMenu* menu)
{
    return new MenuAccessible(menu);
}

void AnnounceMenuHighlight(ColumnMenu& menu, int entry)
{
    if (entry < 0 || !menu.isVisible())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&menu);
    QAccessibleInterface* item = iface ? iface->child(entry) : nullptr;
    if (!item)
        return;
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

} // namespace elements

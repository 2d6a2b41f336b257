#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class ColumnMenu;

namespace elements {

/// What a row of choices tells a screen reader about each of them.
struct ChoiceRows {
    std::function<int()> count;
    std::function<QString(int)> text;
    std::function<QRect(int)> rect;
    std::function<QAccessible::State(int)> state;
};

/// The children of an interface that has no widgets of its own for them (a popup's choices,
/// the entries of its menu): one interface per row, kept as long as the row count holds, so a
/// screen reader can keep pointing at them.
class ChoiceChildren {
public:
    ChoiceChildren(QAccessibleInterface* parent, QAccessible::Role role, ChoiceRows rows);
    ~ChoiceChildren();
    ChoiceChildren(const ChoiceChildren&) = delete;
    ChoiceChildren& operator=(const ChoiceChildren&) = delete;

    [[nodiscard]] int Count() const;
    QAccessibleInterface* At(int row) const;
    [[nodiscard]] int IndexOf(const QAccessibleInterface* child) const;
    const ChoiceRows& Rows() const { return m_rows; }

private:
    void Sync() const;

    QAccessibleInterface* m_parent;
    QAccessible::Role m_role;
    ChoiceRows m_rows;
    mutable std::vector<QAccessible::Id> m_ids;
};

/// The list of a combo box's choices: every choice a child, the chosen one selected, shown
/// while the combo's menu is open.
class ChoiceListAccessible : public QAccessibleInterface {
public:
    /// owner is the combo's interface, which keeps this one.
    ChoiceListAccessible(QAccessibleInterface* owner, ChoiceRows rows, std::function<bool()> open);

    [[nodiscard]] bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override { return m_owner; }
    QAccessibleInterface* child(int index) const override { return m_children.At(index); }
    int childCount() const override { return m_children.Count(); }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override;

private:
    QAccessibleInterface* m_owner;
    ChoiceChildren m_children;
    std::function<bool()> m_open;
};

/// Gives the interface of a popup element's open menu, a popup menu whose entries are its
/// children; the highlighted one has the focus.
QAccessibleInterface* MakeMenuAccessible(ColumnMenu* menu);

/// Tells a screen reader the menu's highlighted entry has the focus.
void AnnounceMenuHighlight(ColumnMenu& menu, int entry);

} // namespace elements

#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QEventLoop;

/// The popup menu of a popup element: items with identifiers, set out in columns where an
/// item is marked to start one (a long list of days in two columns), and entries that open
/// one level of sub-menus. Exec shows it at a point and waits for the user's choice.
///
/// The mouse chooses by a click on an item, or by pressing, dragging to an item and
/// releasing; the release that ends the click which opened the menu chooses nothing. The
/// keys: arrows move (Left and Right between columns and in and out of a sub-menu), Home and
/// End, a letter goes to the next item beginning with it, Enter or Space chooses, and Escape
/// closes a sub-menu or the menu.
class ColumnMenu : public QWidget {
public:
    /// A top-level menu, owned by (and closed with) owner.
    explicit ColumnMenu(QWidget* owner);
    ~ColumnMenu() override;

    /// Appends an item; columnBreak starts a new column with it.
    void AddItem(int id, const QString& text, bool columnBreak = false);
    /// Appends an entry that opens a new, empty sub-menu, and gives the sub-menu, which
    /// belongs to this menu. Sub-menus have none of their own.
    ColumnMenu* AddSubMenu(const QString& title);
    /// Removes every entry and sub-menu.
    void Clear();

    /// Shows the menu with its top-left corner at the point on the screen (moved as far as
    /// it takes to keep the menu on the owner's screen, in as many columns as it takes to
    /// fit the screen's height), and waits until it closes. Gives the
    /// identifier of the chosen item, or 0 when it closed without a choice.
    [[nodiscard]] int Exec(const QPoint& topLeft);

    [[nodiscard]] int EntryCount() const { return static_cast<int>(m_entries.size()); }
    QString EntryText(int entry) const;
    /// The item's identifier; 0 for an entry that opens a sub-menu.
    [[nodiscard]] int EntryId(int entry) const;
    ColumnMenu* SubMenu(int entry) const;
    [[nodiscard]] int ColumnCount() const;
    [[nodiscard]] int ColumnOf(int entry) const;
    /// Where the entry is drawn, in the menu's coordinates.
    QRect EntryRect(int entry) const;
    /// The text of the item with the identifier, in this menu or one of its sub-menus.
    [[nodiscard]] std::optional<QString> ItemText(int id) const;
    /// The entry under the pointer or the keyboard's choice, or -1.
    [[nodiscard]] int Highlighted() const { return m_highlighted; }
    /// The sub-menu shown beside this one, if any.
    ColumnMenu* OpenSubMenu() const { return m_openSubMenu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Entry {
        int id = 0;
        QString text;
        bool columnBreak = false;
        ColumnMenu* subMenu = nullptr;
        int column = 0;
        QRect rect;
    };

    explicit ColumnMenu(ColumnMenu* parentMenu);

    void Layout();
    QRect AvailableArea() const;
    void ShowAt(const QPoint& topLeft);
    ColumnMenu* Root();
    /// The menu of this one's family (the top-level one or its open sub-menu) under the
    /// point on the screen, the sub-menu first.
    ColumnMenu* MenuAt(const QPoint& global);
    [[nodiscard]] int EntryAt(const QPoint& local) const;
    void Hover(int entry);
    void Highlight(int entry);
    void OpenSub(int entry, bool highlightFirst);
    void CloseSub();
    void Activate(int entry);
    void Finish(int id);
    void Step(int direction);
    void StepColumn(int direction);
    void JumpToLetter(const QString& letter);
    [[nodiscard]] bool IsItem(int entry) const;

    std::vector<Entry> m_entries;
    ColumnMenu* m_parentMenu = nullptr;
    ColumnMenu* m_openSubMenu = nullptr;
    int m_highlighted = -1;
    int m_columns = 0;
    QSize m_size;
    // The top-level menu's state while it runs.
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
    bool m_armed = false;
    QPoint m_openedAt;
};

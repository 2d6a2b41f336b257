/*
 * Lays out, shows and runs a popup menu with columns and one level of sub-menus, and gives back
 * the chosen identifier. Exec places the top-level menu through ShowAt and Layout, then waits in a
 * local event loop. Mouse and key handlers of that menu or its open sub-menu move the highlight,
 * and a choice ends in Finish on the top-level menu, whose hideEvent closes the sub-menu and quits
 * the loop. The loop, result, armed flag and opening point are kept in the top-level menu, which
 * sub-menus reach through Root. Entry rectangles hold good once Layout has run.
 */
#include "elements/ColumnMenu.h"

#include "elements/ChoiceAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QScreen>

#include <algorithm>
#include <cassert>
#include <climits>

namespace {

// Layout starts the first row and column this far in, and paintEvent draws the one-pixel outline
// within it.
constexpr int kFrame = 2;
constexpr int kItemPadding = 3;
constexpr int kTextLeft = 12;
constexpr int kTextRight = 12;
constexpr int kArrowRoom = 12;
constexpr int kArrowHalf = 4;
// The room between two columns, with the line that parts them in its middle.
constexpr int kColumnGap = 6;

} // namespace

ColumnMenu::ColumnMenu(QWidget* owner)
    : QWidget(owner, Qt::Popup)
{
    // Without tracking, Qt reports moves just while a button is held, and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    // The click that closes the menu is not passed on to the window under it.
    setAttribute(Qt::WA_NoMouseReplay);
}

// The parent menu is the Qt parent too, so a sub-menu that Clear has not deleted goes with it.
ColumnMenu::ColumnMenu(ColumnMenu* parentMenu)
    : QWidget(parentMenu, Qt::Popup)
    , m_parentMenu(parentMenu)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMouseReplay);
}

ColumnMenu::~ColumnMenu()
{
    // Deleted while it waits in Exec: the wait must end, or Exec would never return.
    if (m_loop)
        m_loop->quit();
}

// The columns set here follow the marked breaks alone, so ColumnOf and ColumnCount can answer
// before the menu is shown. Layout works them out again and adds the breaks that the screen's
// height calls for.
void ColumnMenu::AddItem(int id, const QString& text, bool columnBreak)
{
    Entry entry;
    entry.id = id;
    entry.text = text;
    entry.columnBreak = columnBreak;
    // A break before the first entry would only leave an empty column.
    if (m_entries.empty()) {
        m_columns = 1;
    } else {
        entry.column = m_entries.back().column;
        if (columnBreak) {
            ++entry.column;
            ++m_columns;
        }
    }
    m_entries.push_back(entry);
}

ColumnMenu* ColumnMenu::AddSubMenu(const QString& title)
{
    // Root looks one level up and MenuAt one level down, so neither would cope with a deeper menu.
    assert(!m_parentMenu && "sub-menus have no sub-menus of their own");
    auto* subMenu = new ColumnMenu(this);
    // The identifier 0 is a placeholder: Activate and ItemText look at subMenu before they use an
    // entry's identifier.
    AddItem(0, title);
    m_entries.back().subMenu = subMenu;
    return subMenu;
}

void ColumnMenu::Clear()
{
    // Must come before the deletes, or m_openSubMenu would be left pointing at a deleted menu.
    CloseSub();
    for (const Entry& entry : m_entries)
        delete entry.subMenu;
    m_entries.clear();
    m_columns = 0;
    m_highlighted = -1;
}

int ColumnMenu::Exec(const QPoint& topLeft)
{
    assert(!m_parentMenu && "a sub-menu is opened by its menu");
    // A menu that is already waiting gives 0 to a nested call and keeps its own loop and result.
    if (m_loop)
        return 0;
    m_result = 0;
    m_armed = false;
    // mouseMoveEvent measures from here how far the pointer has gone, to tell a drag from the
    // click that opened the menu.
    m_openedAt = QCursor::pos();
    ShowAt(topLeft);

    // The menu can be deleted while the loop runs. The guard lives on the stack, so it can still
    // be asked afterwards, when touching a member would be invalid.
    QPointer<ColumnMenu> alive(this);
    QEventLoop loop;
    m_loop = &loop;
    // If the menu was hidden again while it was being shown, hideEvent ran before m_loop was set
    // and quit nothing; waiting now could last for ever.
    if (isVisible())
        loop.exec();
    if (!alive)
        return 0;
    m_loop = nullptr;
    return m_result;
}

QString ColumnMenu::EntryText(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[entry].text : QString();
}

int ColumnMenu::EntryId(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[entry].id : 0;
}

ColumnMenu* ColumnMenu::SubMenu(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[entry].subMenu : nullptr;
}

int ColumnMenu::ColumnCount() const
{
    return m_columns;
}

int ColumnMenu::ColumnOf(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[entry].column : -1;
}

QRect ColumnMenu::EntryRect(int entry) const
{
    return entry >= 0 && entry < EntryCount() ? m_entries[entry].rect : QRect();
}

// This menu's own items come before those of its sub-menus, and the first match wins when
// identifiers repeat. No match gives nullopt, which differs from an item with an empty text.
std::optional<QString> ColumnMenu::ItemText(int id) const
{
    for (const Entry& entry : m_entries) {
        if (!entry.subMenu && entry.id == id)
            return entry.text;
    }
    for (const Entry& entry : m_entries) {
        if (entry.subMenu) {
            if (std::optional<QString> text = entry.subMenu->ItemText(id))
                return text;
        }
    }
    return std::nullopt;
}

QSize ColumnMenu::sizeHint() const
{
    return m_size;
}

// An empty rectangle means no screen was found; Layout, ShowAt and OpenSub then set no limits.
QRect ColumnMenu::AvailableArea() const
{
    // The wizard's screen, where the menu's owner is, rather than wherever the point falls.
    const QWidget* owner = m_parentMenu ? m_parentMenu->parentWidget() : parentWidget();
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Works in passes: columns first, then the widest entry of each column, then the columns' left
// edges, then the rectangles. Each pass needs the one before it.
void ColumnMenu::Layout()
{
    const QFontMetrics metrics(font());
    const int rowHeight = metrics.height() + 2 * kItemPadding;
    // A list taller than the screen goes on in further columns, so every item can be reached.
    const QRect area = AvailableArea();
    // With rows of 20 pixels and an area 1040 high, (1040 - 4) / 20 gives 51 rows, so 60 unmarked
    // entries make columns of 51 and 9. At least one row is allowed, however low the area.
    const int rowsFit
        = area.isEmpty() ? INT_MAX : std::max(1, (area.height() - 2 * kFrame) / rowHeight);
    m_columns = m_entries.empty() ? 0 : 1;
    int rowsInColumn = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (i > 0 && (entry.columnBreak || rowsInColumn == rowsFit)) {
            ++m_columns;
            rowsInColumn = 0;
        }
        entry.column = m_columns - 1;
        ++rowsInColumn;
    }
    std::vector<int> widths(static_cast<std::size_t>(m_columns), 0);
    for (const Entry& entry : m_entries) {
        // Measured with the mnemonic flag that paintEvent draws with, so an '&' marking a letter
        // adds no width.
        int width = kTextLeft + metrics.size(Qt::TextShowMnemonic, entry.text).width() + kTextRight
            + (entry.subMenu ? kArrowRoom : 0);
        int& column = widths[static_cast<std::size_t>(entry.column)];
        column = std::max(column, width);
    }
    std::vector<int> lefts(widths.size(), 0);
    int right = kFrame;
    // Widths of 80 and 100 give left edges 2 and 88 and a right edge of 188, so the menu is 190
    // wide.
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c > 0)
            right += kColumnGap;
        lefts[c] = right;
        right += widths[c];
    }
    std::vector<int> rows(widths.size(), 0);
    int bottom = kFrame;
    for (Entry& entry : m_entries) {
        const auto c = static_cast<std::size_t>(entry.column);
        entry.rect = QRect(lefts[c], kFrame + rows[c]++ * rowHeight, widths[c], rowHeight);
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1; the tallest
        // column sets the height.
        bottom = std::max(bottom, entry.rect.bottom() + 1);
    }
    m_size = QSize(right + kFrame, bottom + kFrame);
    resize(m_size);
}

void ColumnMenu::ShowAt(const QPoint& topLeft)
{
    Layout();
    QPoint at = topLeft;
    // Moved up or left as far as it takes to stay on the screen: opening upward if need be.
    if (const QRect area = AvailableArea(); !area.isEmpty()) {
        // The outer max lets the left edge win when the menu is wider than the area; the next line
        // does the same for the top.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - m_size.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - m_size.height())));
    }
    // A popup has no frame: its client area starts at the point.
    setGeometry(QRect(at, m_size));
    // Set directly, not through Highlight, so that opening with nothing lit announces no
    // highlight.
    m_highlighted = -1;
    show();
    QAccessibleEvent opened(this, QAccessible::PopupMenuStart);
    QAccessible::updateAccessibility(&opened);
}

ColumnMenu* ColumnMenu::Root()
{
    return m_parentMenu ? m_parentMenu : this;
}

ColumnMenu* ColumnMenu::MenuAt(const QPoint& global)
{
    ColumnMenu* root = Root();
    ColumnMenu* subMenu = root->m_openSubMenu;
    // The sub-menu is asked first because it can overlap the top-level menu, as when it was moved
    // to stay on the screen.
    if (subMenu && subMenu->isVisible() && subMenu->geometry().contains(global))
        return subMenu;
    if (root->isVisible() && root->geometry().contains(global))
        return root;
    return nullptr;
}

int ColumnMenu::EntryAt(const QPoint& local) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].rect.contains(local))
            return static_cast<int>(i);
    }
    return -1;
}

bool ColumnMenu::IsItem(int entry) const
{
    return entry >= 0 && entry < EntryCount() && !m_entries[entry].subMenu;
}

void ColumnMenu::Hover(int entry)
{
    // Over the frame or the gap between columns the highlight and any open sub-menu stay as they
    // are.
    if (entry < 0)
        return;
    Highlight(entry);
    if (m_entries[entry].subMenu)
        OpenSub(entry, false);
    else
        CloseSub();
}

void ColumnMenu::Highlight(int entry)
{
    if (m_highlighted == entry)
        return;
    m_highlighted = entry;
    update();
    elements::AnnounceMenuHighlight(*this, entry);
}

// The entry must have a sub-menu. One that is already open stays where it is, so hovering over its
// entry again does not reopen it.
void ColumnMenu::OpenSub(int entry, bool highlightFirst)
{
    ColumnMenu* subMenu = m_entries[entry].subMenu;
    Highlight(entry);
    if (m_openSubMenu != subMenu) {
        CloseSub();
        // ShowAt lays it out again, but its width is needed now to choose the side it opens on.
        subMenu->Layout();
        const QRect rect = m_entries[entry].rect;
        // Raised by the frame, so that the sub-menu's first row is level with this entry.
        QPoint at = mapToGlobal(QPoint(rect.right() + 1, rect.top() - kFrame));
        // Where there is no room on the right, the sub-menu opens on the left.
        if (const QRect area = AvailableArea();
            !area.isEmpty() && at.x() + subMenu->m_size.width() > area.right() + 1)
            at.setX(geometry().left() - subMenu->m_size.width());
        // Set before showing, so that the sub-menu's hideEvent can clear it if it is hidden at
        // once.
        m_openSubMenu = subMenu;
        subMenu->ShowAt(at);
    }
    if (highlightFirst && subMenu->EntryCount() > 0)
        subMenu->Highlight(0);
}

void ColumnMenu::CloseSub()
{
    if (ColumnMenu* subMenu = m_openSubMenu) {
        m_openSubMenu = nullptr;
        subMenu->hide();
    }
}

void ColumnMenu::Activate(int entry)
{
    if (entry < 0 || entry >= EntryCount())
        return;
    if (m_entries[entry].subMenu)
        OpenSub(entry, true);
    else
        Root()->Finish(m_entries[entry].id);
}

// Called on the top-level menu. Hiding it leads through hideEvent to the end of the loop, and Exec
// then returns the identifier stored here; 0 stands for no choice.
void ColumnMenu::Finish(int id)
{
    m_result = id;
    hide();
}

void ColumnMenu::Step(int direction)
{
    const int count = EntryCount();
    if (count == 0)
        return;
    // Adding count keeps the remainder from going negative: with 5 entries, going up from 0 gives
    // (0 - 1 + 5) % 5 = 4.
    int next = m_highlighted < 0 ? (direction > 0 ? 0 : count - 1)
                                 : (m_highlighted + direction + count) % count;
    Highlight(next);
}

// Keeps the row where it can and wraps at the outer columns. With entries 0 to 4 in one column and
// 5 to 7 in the next, going right from entry 4 (row 4) runs out of rows and lands on 7, the last
// one there.
void ColumnMenu::StepColumn(int direction)
{
    if (m_columns < 2 || m_entries.empty())
        return;
    const int from = std::max(m_highlighted, 0);
    const int column = m_entries[from].column;
    int row = 0;
    for (int i = from - 1; i >= 0 && m_entries[i].column == column; --i)
        ++row;
    const int target = (column + direction + m_columns) % m_columns;
    int last = -1;
    for (int i = 0; i < EntryCount(); ++i) {
        if (m_entries[i].column != target)
            continue;
        last = i;
        if (row-- == 0)
            break;
    }
    Highlight(last);
}

void ColumnMenu::JumpToLetter(const QString& letter)
{
    const int count = EntryCount();
    for (int step = 1; step <= count; ++step) {
        // Starts after the highlighted entry and comes to that entry last: with 5 entries and 2
        // lit, the order is 3, 4, 0, 1, 2. With nothing lit it starts at 0.
        const int i = (std::max(m_highlighted, -1) + step + count) % count;
        QString text = m_entries[i].text;
        text.remove(QLatin1Char('&'));
        if (text.startsWith(letter, Qt::CaseInsensitive)) {
            Highlight(i);
            return;
        }
    }
}

void ColumnMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        // Layout puts the first entry in column 0, so a column above 0 means there is an entry
        // before this one.
        if (entry.column > 0 && m_entries[i - 1].column != entry.column) {
            const int x = entry.rect.left() - kColumnGap / 2;
            painter.setPen(colours.color(QPalette::Dark));
            painter.drawLine(x - 1, kFrame, x - 1, height() - kFrame - 1);
            painter.setPen(colours.color(QPalette::Light));
            painter.drawLine(x, kFrame, x, height() - kFrame - 1);
        }
        const bool lit = static_cast<int>(i) == m_highlighted;
        if (lit)
            painter.fillRect(entry.rect, colours.color(QPalette::Highlight));
        const QColor ink = colours.color(lit ? QPalette::HighlightedText : QPalette::WindowText);
        painter.setPen(ink);
        painter.drawText(entry.rect.adjusted(kTextLeft, 0, -kTextRight, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
            entry.text);
        if (entry.subMenu) {
            const int x = entry.rect.right() - kTextRight / 2;
            const int y = entry.rect.center().y();
            QPolygon arrow;
            arrow << QPoint(x - kArrowHalf, y - kArrowHalf) << QPoint(x, y)
                  << QPoint(x - kArrowHalf, y + kArrowHalf);
            painter.setBrush(ink);
            painter.drawPolygon(arrow);
            painter.setBrush(Qt::NoBrush);
        }
    }
}

void ColumnMenu::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    ColumnMenu* root = Root();
    // Once the pointer has gone this far, letting go of the button counts as a choice, even if it
    // was pressed before the menu opened.
    if ((global - root->m_openedAt).manhattanLength() >= QApplication::startDragDistance())
        root->m_armed = true;
    ColumnMenu* menu = MenuAt(global);
    if (!menu) {
        // Off the menu nothing stays lit but the way to an open sub-menu.
        if (!m_openSubMenu)
            Highlight(-1);
        return;
    }
    // The menu under the pointer need not be the one that received the event, so the point is
    // mapped into that menu's coordinates.
    menu->Hover(menu->EntryAt(menu->mapFromGlobal(global)));
}

void ColumnMenu::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    ColumnMenu* root = Root();
    ColumnMenu* menu = MenuAt(global);
    if (!menu) {
        root->Finish(0);
        return;
    }
    root->m_armed = true;
    menu->Hover(menu->EntryAt(menu->mapFromGlobal(global)));
}

void ColumnMenu::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    ColumnMenu* root = Root();
    ColumnMenu* menu = MenuAt(global);
    // The release that ends the click which opened the menu is not a choice.
    if (!root->m_armed)
        return;
    if (!menu) {
        root->Finish(0);
        return;
    }
    const int entry = menu->EntryAt(menu->mapFromGlobal(global));
    // Letting go over a sub-menu's entry, the frame or a gap chooses nothing and leaves the menu
    // open.
    if (menu->IsItem(entry))
        root->Finish(menu->m_entries[entry].id);
}

void ColumnMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        Step(-1);
        break;
    case Qt::Key_Down:
        Step(1);
        break;
    case Qt::Key_Home:
        if (!m_entries.empty())
            Highlight(0);
        break;
    case Qt::Key_End:
        if (!m_entries.empty())
            Highlight(EntryCount() - 1);
        break;
    case Qt::Key_Right:
        if (m_highlighted >= 0 && m_entries[m_highlighted].subMenu)
            OpenSub(m_highlighted, true);
        else
            StepColumn(1);
        break;
    case Qt::Key_Left:
        // From a sub-menu's first column, or with nothing lit in it, Left goes back to the parent
        // menu; elsewhere it moves between columns.
        if (m_parentMenu && (m_highlighted < 0 || m_entries[m_highlighted].column == 0))
            m_parentMenu->CloseSub();
        else
            StepColumn(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Activate(m_highlighted);
        break;
    case Qt::Key_Escape:
        if (m_parentMenu)
            m_parentMenu->CloseSub();
        else
            Finish(0);
        break;
    default:
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            JumpToLetter(event->text().left(1));
            break;
        }
        // Returns without the accept() below, so the base class decides what becomes of a key the
        // menu does not use.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Every way of closing passes through here, so this is where the sub-menu is closed and Exec's
// wait ended, not in Finish.
void ColumnMenu::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    QAccessibleEvent closed(this, QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&closed);
    CloseSub();
    // CloseSub has already cleared this pointer; the test covers a sub-menu hidden in some other
    // way.
    if (m_parentMenu && m_parentMenu->m_openSubMenu == this)
        m_parentMenu->m_openSubMenu = nullptr;
    if (m_loop)
        m_loop->quit();
}

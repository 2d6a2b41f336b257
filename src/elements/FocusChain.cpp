#include "elements/FocusChain.h"

#include "elements/CHoverButton.h"
#include "elements/NimBasicDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace elements {

namespace {

bool IsTabStop(const QWidget& container, const QWidget& widget)
{
    // A widget that forwards its focus is reached through the widget it forwards to.
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy()
        && widget.isEnabled() && widget.isVisibleTo(&container);
}

QWidget* FocusedWithin(QWidget& container)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && container.isAncestorOf(focused))
        return focused;
    focused = container.focusWidget();
    return focused && container.isAncestorOf(focused) ? focused : nullptr;
}

struct Stop {
    QWidget* widget;
    QRect place;
    bool navigation;
};

// Rows in reading order: the topmost control starts a row, which takes every control whose
// middle lies within its height; a row reads left to right.
template <typename T> void SortInReadingOrder(std::vector<T>& stops)
{
    std::stable_sort(stops.begin(), stops.end(), [](const T& a, const T& b) {
        return a.place.top() != b.place.top() ? a.place.top() < b.place.top()
                                              : a.place.left() < b.place.left();
    });
    for (std::size_t first = 0; first < stops.size();) {
        const QRect& lead = stops[first].place;
        std::size_t end = first + 1;
        while (end < stops.size() && stops[end].place.center().y() <= lead.bottom())
            ++end;
        std::stable_sort(stops.begin() + long(first), stops.begin() + long(end),
            [](const T& a, const T& b) { return a.place.left() < b.place.left(); });
        first = end;
    }
}

bool SideBySide(int leftA, int rightA, int leftB, int rightB)
{
    return rightA < leftB || rightB < leftA;
}

bool Stacked(const std::vector<Stop>& stops)
{
    for (const Stop& a : stops) {
        for (const Stop& b : stops) {
            if (a.place.bottom() < b.place.top())
                return true;
        }
    }
    return false;
}

// Columns first: where the controls stand in columns that no control joins across, each of
// several controls one above the other, they are read one column after the other, each top
// to bottom. Anything else is read in rows.
void SortInColumns(std::vector<Stop>& stops)
{
    struct Column {
        int left;
        int right;
        std::vector<Stop> stops;
    };
    std::vector<Column> columns;
    for (const Stop& stop : stops) {
        Column joined { stop.place.left(), stop.place.right(), { stop } };
        for (auto it = columns.begin(); it != columns.end();) {
            if (SideBySide(it->left, it->right, joined.left, joined.right)) {
                ++it;
                continue;
            }
            joined.left = std::min(joined.left, it->left);
            joined.right = std::max(joined.right, it->right);
            joined.stops.insert(joined.stops.end(), it->stops.begin(), it->stops.end());
            it = columns.erase(it);
        }
        columns.push_back(std::move(joined));
    }
    const bool inColumns = columns.size() > 1
        && std::all_of(columns.begin(), columns.end(),
            [](const Column& column) { return Stacked(column.stops); });
    if (!inColumns) {
        SortInReadingOrder(stops);
        return;
    }
    // A column is placed where its first control is.
    struct Lead {
        QRect place;
        std::size_t column;
    };
    std::vector<Lead> leads;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SortInReadingOrder(columns[i].stops);
        leads.push_back({ columns[i].stops.front().place, i });
    }
    SortInReadingOrder(leads);
    stops.clear();
    for (const Lead& lead : leads) {
        const Column& column = columns[lead.column];
        stops.insert(stops.end(), column.stops.begin(), column.stops.end());
    }
}

} // namespace

std::vector<QWidget*> TabOrder(QWidget& container)
{
    std::vector<Stop> page;
    std::vector<Stop> navigation;
    const QList<QWidget*> all = container.findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || !IsTabStop(container, *w))
            continue;
        // The parts of a compound control (a combo's own line edit) are reached through it.
        bool inside = false;
        for (QWidget* up = w->parentWidget(); up && up != &container; up = up->parentWidget())
            inside = inside || IsTabStop(container, *up);
        if (inside)
            continue;
        Stop stop { w, QRect(w->mapTo(&container, QPoint(0, 0)), w->size()), false };
        // A control kept off the page's edge (a hidden copy of a choice) is no stop.
        if (!container.rect().intersects(stop.place))
            continue;
        stop.navigation = dynamic_cast<CHoverButton*>(w) != nullptr;
        (stop.navigation ? navigation : page).push_back(stop);
    }
    SortInColumns(page);
    SortInReadingOrder(navigation);
    std::vector<QWidget*> order;
    for (const std::vector<Stop>* part : { &page, &navigation }) {
        for (const Stop& stop : *part)
            order.push_back(stop.widget);
    }
    return order;
}

QWidget* FirstTabStop(QWidget& container)
{
    const std::vector<QWidget*> order = TabOrder(container);
    return order.empty() ? nullptr : order.front();
}

QWidget* FocusContainer(QWidget& widget)
{
    QWidget* top = &widget;
    for (QWidget* w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (dynamic_cast<NimBasicDialog*>(w))
            return w;
        top = w;
    }
    return top;
}

bool MoveFocusFrom(QWidget& container, QWidget* start, bool forward)
{
    const std::vector<QWidget*> order = TabOrder(container);
    if (order.empty())
        return false;
    // A member of a group that is one tab stop counts as the group.
    auto at = order.end();
    for (QWidget* w = start; w && w != &container && at == order.end(); w = w->parentWidget())
        at = std::find(order.begin(), order.end(), w);
    QWidget* next = nullptr;
    if (at == order.end()) {
        next = forward ? order.front() : order.back();
    } else {
        const long index = at - order.begin();
        const long count = long(order.size());
        next = order[std::size_t((index + (forward ? 1 : count - 1)) % count)];
        if (next == *at && start == *at)
            return false;
    }
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool MoveFocusWithin(QWidget& container, bool forward)
{
    return MoveFocusFrom(container, FocusedWithin(container), forward);
}

bool HandleDialogArrowKey(QWidget& container, const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return MoveFocusWithin(container, false);
    case Qt::Key_Right:
    case Qt::Key_Down:
        return MoveFocusWithin(container, true);
    default:
        return false;
    }
}

} // namespace elements

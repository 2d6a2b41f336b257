/*
 * Wraps Qt's accessible interface for an object and forwards to it, except that rect() measures a
 * visible widget through ScreenRect() and childAt() searches the children's rectangles. Wrap()
 * raises a flag around its query, so that the factory can stand aside and Qt makes its own
 * interface rather than another wrapper. The wrapper keeps that interface's cache identifier and
 * deletes it by that in its destructor.
 */
#include "elements/ScreenPixelsAccessible.h"

#include "elements/Accessibility.h"

#include <QWidget>

namespace elements {

namespace {

bool g_makingQtsOwn = false;

} // namespace

QAccessibleInterface* ScreenPixelsAccessible::Wrap(QObject* object)
{
    // The query passes through the installed factories again; without the flag, making the wrapper
    // could lead straight back here.
    g_makingQtsOwn = true;
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(object);
    g_makingQtsOwn = false;
    return qts ? new ScreenPixelsAccessible(qts) : nullptr;
}

bool ScreenPixelsAccessible::MakingQtsOwn()
{
    return g_makingQtsOwn;
}

ScreenPixelsAccessible::ScreenPixelsAccessible(QAccessibleInterface* qts)
    : m_qts(qts)
    , m_qtsId(QAccessible::uniqueId(qts))
{
}

ScreenPixelsAccessible::~ScreenPixelsAccessible()
{
    // Qt's interface was cached under the same object, which now leads to this one.
    QAccessible::deleteAccessibleInterface(m_qtsId);
}

bool ScreenPixelsAccessible::isValid() const
{
    return m_qts->isValid();
}

QObject* ScreenPixelsAccessible::object() const
{
    return m_qts->object();
}

QWindow* ScreenPixelsAccessible::window() const
{
    return m_qts->window();
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ScreenPixelsAccessible::relations(
    QAccessible::Relation match) const
{
    return m_qts->relations(match);
}

QAccessibleInterface* ScreenPixelsAccessible::focusChild() const
{
    return m_qts->focusChild();
}

QAccessibleInterface* ScreenPixelsAccessible::childAt(int x, int y) const
{
    // Tests the rectangles the children report, so the point is compared in the same pixels as
    // rect(). Where children overlap, the lowest index wins; a point over none of them gives null.
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* found = child(i);
        if (found && found->rect().contains(x, y))
            return found;
    }
    return nullptr;
}

QAccessibleInterface* ScreenPixelsAccessible::parent() const
{
    return m_qts->parent();
}

QAccessibleInterface* ScreenPixelsAccessible::child(int index) const
{
    return m_qts->child(index);
}

int ScreenPixelsAccessible::childCount() const
{
    return m_qts->childCount();
}

int ScreenPixelsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_qts->indexOfChild(child);
}

QString ScreenPixelsAccessible::text(QAccessible::Text t) const
{
    return m_qts->text(t);
}

void ScreenPixelsAccessible::setText(QAccessible::Text t, const QString& text)
{
    m_qts->setText(t, text);
}

QRect ScreenPixelsAccessible::rect() const
{
    auto* widget = qobject_cast<QWidget*>(m_qts->object());
    // An object that is no widget, or a widget not shown, leaves nothing to measure on screen, so
    // Qt's answer stands.
    if (!widget || !widget->isVisible())
        return m_qts->rect();
    return ScreenRect(*widget, widget->rect());
}

QAccessible::Role ScreenPixelsAccessible::role() const
{
    return m_qts->role();
}

QAccessible::State ScreenPixelsAccessible::state() const
{
    return m_qts->state();
}

QColor ScreenPixelsAccessible::foregroundColor() const
{
    return m_qts->foregroundColor();
}

QColor ScreenPixelsAccessible::backgroundColor() const
{
    return m_qts->backgroundColor();
}

void* ScreenPixelsAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The interface returned belongs to Qt's object, so calls made on it don't pass through the
    // overrides here.
    return m_qts->interface_cast(type);
}

} // namespace elements

/*
 * Draws an outline round the focused control of a page, as a child widget of that page.
 * Application focus changes go to Follow, which picks the target and moves the event filter to it;
 * Place then fits the ring, and runs again when the target moves, resizes, hides or shows. The
 * refusal mark is a dynamic property on the control, not state of the ring, so painting looks it
 * up afresh.
 */
#include "elements/FocusRing.h"

#include "elements/FocusChain.h"
#include "elements/PageLabels.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace elements {

namespace {

constexpr const char* kRefusedProperty = "brevantRefused";
constexpr int kMargin = 3;

// A control's focus may sit in a part of it (an edit's editor); the mark is on either.
QWidget* Marked(QWidget* focused)
{
    for (QWidget* w = focused; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property(kRefusedProperty).toBool())
            return w;
        // The focused widget's parent is tested even when it has no focus proxy; the walk goes
        // higher only through widgets that forward their focus.
        if (!w->focusProxy() && w != focused)
            break;
    }
    return nullptr;
}

} // namespace

FocusRing::FocusRing(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("focusRing"));
    // The ring lies over the control, so clicks have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

bool FocusRing::ShowsRefusal() const
{
    return m_target && Marked(m_target);
}

void FocusRing::MarkRefused(QWidget* control)
{
    if (!control)
        return;
    control->setProperty(kRefusedProperty, true);
    // The message that said why may have left no window active; the field's is the one to
    // type into.
    if (!control->window()->isActiveWindow())
        control->window()->activateWindow();
    QWidget* container = FocusContainer(*control);
    // When the focus is already on the ring's target, Follow keeps the mark and the ring is
    // repainted in the other colour.
    for (FocusRing* ring : container->findChildren<FocusRing*>())
        ring->Follow(QApplication::focusWidget());
}

bool FocusRing::IsMarkedRefused(const QWidget* control)
{
    return control && control->property(kRefusedProperty).toBool();
}

void FocusRing::Follow(QWidget* focused)
{
    QWidget* page = parentWidget();
    // The old target's mark has to go before m_target changes, as Marked starts from it.
    if (m_target && m_target != focused) {
        // The refusal is seen once; leaving the control takes the mark away.
        if (QWidget* marked = Marked(m_target))
            marked->setProperty(kRefusedProperty, QVariant());
        m_target->removeEventFilter(this);
    }
    const bool mine = focused && page && page->isAncestorOf(focused);
    if (focused != m_target) {
        m_target = mine ? focused : nullptr;
        if (m_target)
            m_target->installEventFilter(this);
    }
    Place();
}

void FocusRing::Place()
{
    QWidget* page = parentWidget();
    if (!m_target || !page || !m_target->isVisible()) {
        hide();
        return;
    }
    const QRect place(m_target->mapTo(page, QPoint(0, 0)), m_target->size());
    // A 100 by 20 control at (10, 10) gets a 106 by 26 ring at (7, 7).
    setGeometry(place.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::Hide || event->type() == QEvent::Show))
        Place();
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    const PageLabels& skin = PageLabels::Shipped();
    const bool refused = ShowsRefusal();
    const QColor colour = refused
        ? skin.Colour(QStringLiteral("refused"), QColor(0xC0, 0x20, 0x20))
        : skin.Colour(QStringLiteral("focus"), palette().highlight().color());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = refused ? 3.0 : 2.0;
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    // Insetting by half the pen width keeps the whole stroke inside the widget, which would clip
    // it.
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 3, 3);
}

} // namespace elements

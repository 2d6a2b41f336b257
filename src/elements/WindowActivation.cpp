/*
 * Brings a window back to the front, with the focus on the widget that last had it, after it is
 * shown or another dialog-like window hides. KeepActive() attaches one keeper to the window, which
 * watches the application's events and focus changes. Events only schedule a restore; whether it
 * may go ahead is decided later, in Restore(), from the state of the windows at that moment.
 */
#include "elements/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace elements {

namespace {

constexpr const char* kKeeperName = "activationKeeper";

bool IsDialogLike(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    // Short-lived windows are left out: a closing menu or tool tip triggers no restore, and an
    // open one doesn't hold a restore back.
    return widget.isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && type != Qt::Desktop;
}

class ActivationKeeper : public QObject {
public:
    explicit ActivationKeeper(QWidget& window)
        : QObject(&window)
        , m_window(&window)
    {
        setObjectName(QLatin1String(kKeeperName));
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // The new focus is null when the focus leaves the program, and may lie in another
            // window; neither replaces the remembered widget.
            if (now && m_window && m_window->isAncestorOf(now))
                m_lastFocus = now;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_window)
            return false;
        const QEvent::Type type = event->type();
        if (watched == m_window && type == QEvent::Show) {
            m_awaitingScreen = true;
            if (m_window->windowHandle())
                m_window->windowHandle()->installEventFilter(this);
            Schedule();
        } else if (watched == m_window->windowHandle() && type == QEvent::Expose
            && m_awaitingScreen) {
            // Only a window on screen can be given the keyboard.
            Schedule();
        } else if (type == QEvent::Hide && watched != m_window) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && IsDialogLike(*widget))
                Schedule();
        }
        return false;
    }

private:
    void Schedule()
    {
        // Events that come close together, such as a show and its expose, share one pending
        // restore.
        if (m_scheduled)
            return;
        m_scheduled = true;
        // Run from the event loop, once the show or hide being handled is over; the timer is
        // dropped if the keeper is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            Restore();
        });
    }

    // Another window of the program still up (a dialog, the progress window) keeps the keys.
    bool OtherWindowShown() const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != m_window && top->isVisible() && IsDialogLike(*top))
                return true;
        }
        return false;
    }

    void Restore()
    {
        // If another window holds this back, its own hide event schedules the next try.
        if (!m_window || !m_window->isVisible() || OtherWindowShown())
            return;
        QWindow* handle = m_window->windowHandle();
        // After a show, m_awaitingScreen is still set here, so the coming expose event tries
        // again.
        if (handle && !handle->isExposed())
            return;
        m_awaitingScreen = false;
        if (!m_window->isActiveWindow())
            m_window->activateWindow();
        QWidget* target = m_lastFocus;
        // The remembered widget may since have been deleted, hidden, disabled or moved to another
        // window.
        if (target && target->isVisible() && target->isEnabled() && m_window->isAncestorOf(target)
            && QApplication::focusWidget() != target)
            target->setFocus(Qt::ActiveWindowFocusReason);
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_lastFocus;
    bool m_scheduled = false;
    bool m_awaitingScreen = false;
};

} // namespace

void KeepActive(QWidget& window)
{
    // The name marks a window that already has a keeper, so repeated calls add no second one; the
    // window owns it as its child.
    if (!window.findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        new ActivationKeeper(window);
}

} // namespace elements

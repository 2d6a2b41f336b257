/*
 * Keeps at most one shortcut per navigation button, as a direct child of the button under a fixed
 * object name. That child is the only record: setting looks it up to reuse or delete it, and
 * reading looks it up again, so it goes when the button goes.
 */
#include "elements/NavigationShortcut.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QString>

namespace elements {

namespace {

constexpr const char* kShortcutName = "navigationShortcut";

QShortcut* Shortcut(const QWidget& button)
{
    return button.findChild<QShortcut*>(QLatin1String(kShortcutName), Qt::FindDirectChildrenOnly);
}

} // namespace

void SetNavigationShortcut(QWidget& button, const QString& text)
{
    QKeySequence key;
    // The first letter decides; digits, spaces and signs before it are passed over, so "2. next"
    // gives Alt+N.
    for (const QChar c : text) {
        if (c.isLetter()) {
            key = QKeySequence(Qt::ALT | QKeySequence(c.toUpper())[0].key());
            break;
        }
    }
    QShortcut* shortcut = Shortcut(button);
    if (key.isEmpty()) {
        // Deleting null does nothing, so a button that had no shortcut can take this path too.
        delete shortcut;
        button.setAccessibleDescription(QString());
        return;
    }
    if (!shortcut) {
        // Bound to the button's window; Qt matches it only while the button is on show.
        shortcut = new QShortcut(&button);
        shortcut->setObjectName(QLatin1String(kShortcutName));
        shortcut->setContext(Qt::WindowShortcut);
        // With the button as context, the connection ends when the button is destroyed, so the
        // captured reference is never used after that.
        QObject::connect(shortcut, &QShortcut::activated, &button, [&button] {
            auto* clickable = qobject_cast<QAbstractButton*>(&button);
            if (clickable && clickable->isEnabled() && clickable->isVisible())
                clickable->click();
        });
    }
    shortcut->setKey(key);
    button.setAccessibleDescription(key.toString(QKeySequence::NativeText));
}

QKeySequence NavigationShortcut(const QWidget& button)
{
    const QShortcut* shortcut = Shortcut(button);
    return shortcut ? shortcut->key() : QKeySequence();
}

} // namespace elements

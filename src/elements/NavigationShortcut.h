#pragma once

#include <QKeySequence>

class QString;
class QWidget;

namespace elements {

/// Gives a navigation button Alt and the first letter of the text it shows, in whatever
/// language the page is in, as a shortcut that works while its page is on show and is read
/// out with its name. A text without a letter takes the shortcut away.
void SetNavigationShortcut(QWidget& button, const QString& text);

/// The button's shortcut; empty when it has none.
QKeySequence NavigationShortcut(const QWidget& button);

} // namespace elements

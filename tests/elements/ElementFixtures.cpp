/*
 * Counts the presses and menu requests that reach the window; any press but the right counts as
 * left.
 */
#include "ElementFixtures.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace elementtest {

void TestWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        ++rightPresses;
    else
        ++leftPresses;
}

void TestWindow::contextMenuEvent(QContextMenuEvent*)
{
    ++contextMenus;
}

} // namespace elementtest

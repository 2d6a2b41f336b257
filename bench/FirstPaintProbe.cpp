/*
 * Sees each event before its receiver and, at the first paint for the window or a child of it,
 * writes one line and ends the process from inside the filter.
 */
#include "FirstPaintProbe.h"

#include <QEvent>
#include <QFile>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A /proc file reports size 0, so the loop stops at an empty read, not at a size.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

} // namespace

FirstPaintProbe::FirstPaintProbe(QWidget* window)
    : m_window(window)
{
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && widget && widget->window() == m_window) {
        long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        std::printf("painted %lld rss_kb %ld\n", now, ResidentKilobytes());
        // _Exit flushes no stdio buffer, so a piped line would be lost without this.
        std::fflush(stdout);
        std::_Exit(0);
    }
    return false;
}

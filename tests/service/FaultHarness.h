#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace testsupport {

/// The long version of a fault run under `make soak` (BREVANT_SOAK=1), the short one otherwise.
inline int SoakOr(int shortValue, int longValue)
{
    return qEnvironmentVariableIntValue("BREVANT_SOAK") > 0 ? longValue : shortValue;
}

/// Runs the event loop for a while, without a condition.
inline void Spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

/// The counts of a fault run on stdout, where ctest's log and the closing note take them.
inline void PrintCounts(const QString& run, const QString& counts)
{
    std::printf("FAULT %s: %s\n", run.toUtf8().constData(), counts.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace testsupport

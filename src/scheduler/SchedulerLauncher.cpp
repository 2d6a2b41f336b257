/*
 * Decides whether the interface program is needed and, if so, unpacks it from the resources and
 * runs it to its end. NeedsInterface looks at the test values first and then at the reminders,
 * stopping at the first due one. RunInterface tries one base folder after another until the
 * program starts; once it has started, no other folder is tried, whatever its outcome.
 */
#include "scheduler/SchedulerLauncher.h"

#include "platform/Clock.h"
#include "platform/Resources.h"
#include "reminders/ReminderKeeper.h"
#include "reminders/TestValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr const char* kInterfaceFileName = "brevant-scheduler-ui";

bool WriteProgram(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writes are buffered, so a full disk may show only at the flush.
    bool written = file.write(bytes) == bytes.size() && file.flush();
    // The file must be closed before it is run: Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    return written
        && file.setPermissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

bool SchedulerLauncher::NeedsInterface()
{
    ReminderKeeper keeper;
    if (TestValues(keeper.TestValuesText()).IsSet())
        return true;
    std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
        platform::Clock::Now().time_since_epoch())
                           .count();
    while (const ReminderRecord* record = keeper.NextActive()) {
        if (record->IsDue(now))
            return true;
    }
    return false;
}

int SchedulerLauncher::RunInterface(const QStringList& args)
{
    auto program = platform::Resources::Program(kInterfaceResource);
    if (!program)
        return -1;
    // The system's temporary folder may forbid running programs; this program's own folder
    // cannot, since it runs from there.
    QStringList bases { QDir::tempPath() };
    // Qt knows the program's folder only while an application object exists.
    if (QCoreApplication::instance())
        bases.append(QCoreApplication::applicationDirPath());
    for (const QString& base : bases) {
        // Its destructor removes the folder and the program in it at the end of each round, so the
        // process must be waited for within the loop.
        QTemporaryDir folder(base + "/brevant-scheduler-XXXXXX");
        if (!folder.isValid())
            continue;
        QString path = folder.filePath(kInterfaceFileName);
        if (!WriteProgram(path, *program))
            continue;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
        process.start(path, args);
        if (!process.waitForStarted())
            continue;
        // -1 waits without a time limit, since a reminder may stay open for hours.
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
    return -1;
}

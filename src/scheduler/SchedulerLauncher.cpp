/*
 * Decides at login whether a scheduler run has anything to show, and runs the separate interface
 * program if so. The caller first lets RemoveWhenWizardIsGone drop reminders that lead nowhere,
 * then asks NeedsInterface, then calls RunInterface. The steps share no object: each check opens
 * its own ReminderKeeper, so the first one's changes reach the second through the store. The paths
 * of the interface program and of the installed copy hang on this program's own path, so a
 * QCoreApplication must exist before they are asked for.
 */
#include "scheduler/SchedulerLauncher.h"

#include "platform/ChildProcess.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "platform/SpecialPaths.h"
#include "reminders/ReminderKeeper.h"
#include "reminders/TestValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Mode 0755: the owner may rewrite the program, everyone may run it.
constexpr QFileDevice::Permissions kProgramMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Empty without an application object; InterfacePath is then empty too and IsInstalledCopy answers
// false.
QString OwnPath()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// The sizes are compared first, so a file of another length is not read.
bool SameBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

// Written whole under a temporary name and then renamed, so a scheduler starting at the same
// time never runs half a program.
bool WriteProgram(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(kProgramMode))
        return false;
    return file.commit();
}

// Canonical paths see through symbolic links. They are empty for a missing file, hence the test
// that keeps two missing files from counting as the same one.
bool IsInstalledCopy(const QString& own)
{
    const QString installed = platform::SpecialPaths::dataDir() + QStringLiteral("/Verimont/")
        + QString::fromLatin1(SchedulerLauncher::kInstalledName);
    const QString canonical = QFileInfo(installed).canonicalFilePath();
    return !own.isEmpty() && !canonical.isEmpty()
        && QFileInfo(own).canonicalFilePath() == canonical;
}

// The whole command is taken as one path, without arguments; an empty one counts as gone.
bool ProgramExists(const std::string& command)
{
    const QFileInfo program(QFile::decodeName(QByteArray::fromStdString(command)));
    return program.isFile() && program.isExecutable();
}

} // namespace

bool SchedulerLauncher::NeedsInterface()
{
    ReminderKeeper keeper;
    if (TestValues(keeper.TestValuesText()).IsSet())
        return true;
    // Taken once, so that all records are judged against the same moment.
    std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
        platform::Clock::Now().time_since_epoch())
                           .count();
    while (const ReminderRecord* record = keeper.NextActive()) {
        if (record->IsDue(now))
            return true;
    }
    return false;
}

bool SchedulerLauncher::RemoveWhenWizardIsGone()
{
    int left = 0;
    {
        ReminderKeeper keeper;
        std::vector<std::string> gone;
        while (const ReminderRecord* record = keeper.NextActive()) {
            if (ProgramExists(record->Command()))
                ++left;
            else
                gone.push_back(record->ProductCode());
        }
        // With no wizard gone, nothing is saved or removed, even when there are no active
        // reminders at all.
        if (gone.empty())
            return false;
        for (const std::string& code : gone) {
            // Each code was just read from the keeper, so there is a record to void.
            (void)keeper.VoidByCode(code);
        }
        // A store that cannot be written keeps its reminders, and with them this program.
        if (!keeper.Save())
            return false;
    }
    const QString own = OwnPath();
    if (left > 0 || !IsInstalledCopy(own))
        return false;
    // The login entry goes first: if a later removal fails, no entry is left that would start the
    // program again. The result tells only of the program file itself.
    QFile::remove(platform::SpecialPaths::startupDir() + QLatin1Char('/')
        + QString::fromLatin1(kLoginEntryName));
    QFile::remove(InterfacePath());
    return QFile::remove(own);
}

QString SchedulerLauncher::InterfacePath()
{
    const QString own = OwnPath();
    return own.isEmpty() ? QString() : own + QStringLiteral("-ui");
}

int SchedulerLauncher::RunInterface(const QStringList& args)
{
    const QString path = InterfacePath();
    auto program = platform::Resources::Program(kInterfaceResource);
    if (path.isEmpty() || !program)
        return -1;
    // Where this program cannot write (a system folder), the one installed beside it runs.
    if (!SameBytes(path, *program) && !WriteProgram(path, *program)
        && !QFileInfo(path).isExecutable())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    platform::EndWithParent(process);
    process.start(path, args);
    if (!process.waitForStarted())
        return -1;
    // -1 waits without a limit; the default of 30 seconds would give up while the user is still
    // reading the reminder.
    process.waitForFinished(-1);
    // After a crash the exit code means nothing, so it is reported like a program that never ran.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// What "Remind Me in Two Weeks" leaves in a session, for a wizard installed elsewhere:
//   remind_later_peer WIZARD
// writes this edition's scheduler and its login entry where the wizard writes them, and a
// reminder that names WIZARD.
#include "reminders/Installer.h"
#include "reminders/ReminderKeeper.h"
#include "scheduler/SchedulerLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1)
        return 2;
    const QByteArray wizard = QFile::encodeName(args[0]);
    {
        ReminderKeeper keeper;
        if (!keeper.AddReminder("LDGL", "Ledgerline 5.5",
                std::string_view(wizard.constData(), std::size_t(wizard.size())), 20160))
            return 1;
    }
    Installer installer("PROGRAM", "SCHEDULER");
    const QString name = QString::fromLatin1(SchedulerLauncher::kInstalledName);
    if (installer.SetTargetInSpecialFolder(Installer::SpecialFolder::Programs, name)
            != Installer::kOk
        || installer.Install() != Installer::kOk
        || installer.InstallLoginEntry(
               QString::fromLatin1(SchedulerLauncher::kLoginEntryName), name)
            != Installer::kOk)
        return 1;
    return 0;
}

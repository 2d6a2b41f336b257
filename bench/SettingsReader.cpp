// The yardstick of the scheduler benchmark: the least a Qt program can do to look at the
// reminders, reading the same settings file and ending.
#include <QCoreApplication>
#include <QSettings>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QSettings settings("Verimont", "Brevantia");
    QByteArray schedules = settings.value("RegReminders/Schedules").toByteArray();
    return schedules.size() % 220 == 0 ? 0 : 1;
}

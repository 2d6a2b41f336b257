// A second program sharing the reminder store, for the tests that need two processes:
//   reminder_peer [--go FILE] add PREFIX COUNT ROUNDS   adds reminders PREFIX0.. COUNT at a time
//   reminder_peer [--go FILE] postpone CODE TIMES       postpones the product's reminders
//   reminder_peer list                                  prints "CODE POSTPONED TEXT" lines
// With --go it waits for FILE to appear, so several peers start their work together.
#include "platform/Clock.h"
#include "reminders/ReminderKeeper.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// The program's steady clock, run twenty times slower than the real one.
class SlowClock final : public platform::ClockService {
public:
    std::int64_t Milliseconds() override { return Real().Milliseconds() / 20; }
    std::chrono::system_clock::time_point Now() override { return Real().Now(); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == "--go") {
        while (!QFile::exists(args[1]))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        args = args.mid(2);
    }
    if (args.isEmpty())
        return 2;

    // The lock wait is the program's ten seconds; on a loaded machine eight peers may queue
    // for longer than that, so here it is a hang guard only. Retrying a failed change instead
    // would count it twice: the keeper still holds it and its last save stores it.
    SlowClock slow;
    platform::ScopedService<platform::ClockService> useSlow(slow);
    bool ok = true;
    if (args[0] == "add" && args.size() == 4) {
        int count = args[2].toInt();
        int rounds = args[3].toInt();
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < count; ++i) {
                std::string code = args[1].toStdString() + std::to_string(i);
                ReminderKeeper keeper;
                ok = keeper.AddReminder(code, "round " + std::to_string(round), "/bin/true", 30)
                    && ok;
            }
        }
    } else if (args[0] == "postpone" && args.size() == 3) {
        int times = args[2].toInt();
        std::string code = args[1].toStdString();
        for (int i = 0; i < times; ++i) {
            ReminderKeeper keeper;
            ok = keeper.RescheduleByCode(code, 0) && keeper.Save() && ok;
        }
    } else if (args[0] == "list") {
        ReminderKeeper keeper;
        for (int i = 0; i < keeper.Count(); ++i) {
            const ReminderRecord& record = keeper.Record(i);
            std::printf("%s %u %s\n", record.ProductCode().c_str(), record.Postponed(),
                record.Text().c_str());
        }
    } else {
        return 2;
    }
    return ok ? 0 : 1;
}

// A second program sharing the reminder store, for the tests that need two processes:
//   reminder_peer [--go FILE] add PREFIX COUNT ROUNDS   adds reminders PREFIX0.. COUNT at a time
//   reminder_peer [--go FILE] postpone CODE TIMES       postpones the product's reminders
//   reminder_peer list                                  prints "CODE POSTPONED TEXT" lines
// With --go it waits for FILE to appear, so several peers start their work together.
#include "reminders/ReminderKeeper.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

    // A change that finds the lock held past its wait fails whole, so it is simply made
    // again: on a slow machine the wait may run out, and a changed figure would show that a
    // failed change left part of itself behind.
    const auto retried = [](const auto& change) {
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (change())
                return true;
        }
        return false;
    };
    bool ok = true;
    if (args[0] == "add" && args.size() == 4) {
        int count = args[2].toInt();
        int rounds = args[3].toInt();
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < count; ++i) {
                std::string code = args[1].toStdString() + std::to_string(i);
                ok = retried([&] {
                    ReminderKeeper keeper;
                    return keeper.AddReminder(
                        code, "round " + std::to_string(round), "/bin/true", 30);
                }) && ok;
            }
        }
    } else if (args[0] == "postpone" && args.size() == 3) {
        int times = args[2].toInt();
        std::string code = args[1].toStdString();
        for (int i = 0; i < times; ++i) {
            ok = retried([&] {
                ReminderKeeper keeper;
                return keeper.RescheduleByCode(code, 0) && keeper.Save();
            }) && ok;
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

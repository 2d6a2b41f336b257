#pragma once

#include "scheduler/ReminderRunner.h"

#include <QStringList>

#include <cstdint>
#include <functional>

/// The scheduler's run: one check of the reminders, or as many passes, pauses and beeps as
/// the test values ask for, ending with a message when there was more than one pass.
class SchedulerProgram {
public:
    enum class Edition { International, UnitedStates };

    explicit SchedulerProgram(Edition edition);

    /// The whole run; the program's exit code.
    [[nodiscard]] int Run();

    /// The sound between passes; the system beep unless replaced.
    void SetBeeper(std::function<void()> beeper) { m_beeper = std::move(beeper); }

    [[nodiscard]] std::int64_t Passes() const { return m_passes; }
    [[nodiscard]] int Prompts() const { return m_prompts; }

    /// What the edition starts the wizard with besides its path.
    static QStringList WizardArguments(Edition edition);
    /// Puts a due reminder to the user.
    static ReminderRunner::Answer Ask(const ReminderRecord& record, Edition edition);

private:
    Edition m_edition;
    std::function<void()> m_beeper;
    std::int64_t m_passes = 0;
    int m_prompts = 0;
};

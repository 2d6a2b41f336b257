#include "scheduler/ReminderRunner.h"

#include "platform/Clock.h"
#include "platform/Shell.h"
#include "reminders/RegStatusWriter.h"
#include "reminders/ReminderKeeper.h"
#include "reminders/ReminderRecord.h"

#include <QDir>
#include <QFile>

#include <cassert>
#include <chrono>

namespace {

std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        platform::Clock::Now().time_since_epoch())
        .count();
}

// The runner changes only records it has just read from the keeper, so each change finds its
// record; whether the change was stored is the keeper's Save to say.
void Void(ReminderKeeper& keeper, const std::string& code)
{
    [[maybe_unused]] const bool found = keeper.VoidByCode(code);
    assert(found && "a record read from the keeper is in it");
}

void Reschedule(ReminderKeeper& keeper, const std::string& code, std::int64_t minutes)
{
    [[maybe_unused]] const bool found = keeper.RescheduleByCode(code, minutes);
    assert(found && "a record read from the keeper is in it");
}

} // namespace

ReminderRunner::ReminderRunner(Prompt prompt, QStringList wizardArguments)
    : m_prompt(std::move(prompt))
    , m_wizardArguments(std::move(wizardArguments))
{
}

int ReminderRunner::Check()
{
    int prompts = 0;
    ReminderKeeper keeper;
    m_testValues = keeper.TestValuesText();
    while (const ReminderRecord* next = keeper.NextActive()) {
        if (!next->IsDue(NowSeconds()))
            continue;
        const ReminderRecord record = *next;
        const std::string code = record.ProductCode();
        // The product was registered after the reminder was stored: nothing to ask. An "E" may
        // be a file saved for the user to send, which is what the reminder is still there for.
        const char status = RegStatusWriter::ReadStatus(code);
        if (RegStatusWriter::IsSuccess(status) && status != RegStatusWriter::kEmail) {
            Void(keeper, code);
            continue;
        }
        ++prompts;
        switch (m_prompt(record)) {
        case Answer::RegisterNow: {
            // The wizard records the outcome itself; its reminders go whether it starts or not.
            std::string command = record.Command();
            QString program = QFile::decodeName(
                QByteArray(command.data(), static_cast<qsizetype>(command.size())));
            if (!QDir::isAbsolutePath(program)
                || !platform::Shell::startProgram(program, m_wizardArguments))
                qWarning("The wizard %s could not be started.", qUtf8Printable(program));
            Void(keeper, code);
            break;
        }
        case Answer::NeverRegister:
            Void(keeper, code);
            if (!RegStatusWriter(code).WriteStatus(RegStatusWriter::kSchedulerNever))
                qWarning("The registration status of %s could not be stored.", code.c_str());
            break;
        case Answer::RemindLater:
            Reschedule(keeper, code, 0);
            break;
        }
    }
    // Until saved, the keeper's changes are tried again at the next pass.
    if (keeper.IsDirty() && !keeper.Save())
        qWarning("The reminders could not be stored; they are tried again at the next pass.");
    return prompts;
}

#pragma once

#include <QStringList>

#include <functional>
#include <string>

class ReminderRecord;

/// One check of all reminders: every due one is put to the user, and the answer starts the
/// wizard, postpones the product's reminders, or drops them.
class ReminderRunner {
public:
    enum class Answer { RegisterNow, RemindLater, NeverRegister };
    using Prompt = std::function<Answer(const ReminderRecord&)>;

    /// wizardArguments: what the wizard is started with besides its path.
    ReminderRunner(Prompt prompt, QStringList wizardArguments);

    /// Runs the check; the number of reminders put to the user.
    [[nodiscard]] int Check();
    /// The test values as read by the last check.
    const std::string& TestValuesText() const { return m_testValues; }

private:
    Prompt m_prompt;
    QStringList m_wizardArguments;
    std::string m_testValues;
};

#pragma once

#include "platform/Service.h"
#include "reminders/BetterDialog.h"

#include <QString>

#include <optional>

/// The scheduler's "Reminder" window, from template 102: the reminder text, Register Now,
/// Remind Me Later and, in the edition for the United States, Never Register.
class ReminderDialog : public BetterDialog {
public:
    static constexpr int kTemplate = 102;
    static constexpr int kIdText = 1000;
    static constexpr int kIdNeverRegister = 3;
    static constexpr int kIconId = 128;

    explicit ReminderDialog(const QString& text, QWidget* parent = nullptr);

    /// Runs modally: 1 for Register Now, 3 for Never Register, anything else for later.
    [[nodiscard]] int Run();

    void OnInitDialog() override;
    void OnCommand(int id) override;

    /// Who answers the dialog (Service<ReminderDialog::Person>): the one at the screen, or a
    /// test's stand-in that is told the text and names the button to press.
    class Person {
    public:
        virtual ~Person() = default;
        /// Nothing leaves the dialog to the person at the screen.
        [[nodiscard]] virtual std::optional<int> Answer(const QString& text) = 0;
        static Person& Real();
    };

private:
    QString m_text;
};

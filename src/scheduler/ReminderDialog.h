#pragma once

#include "reminders/BetterDialog.h"

#include <QString>

#include <vector>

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
    int Run();

    void OnInitDialog() override;
    void OnCommand(int id) override;

    /// Test hook: while installed, Run presses the next queued button id (or the default one)
    /// instead of waiting for a person, and notes the text it would have shown.
    static void InstallTestHook(int defaultButton);
    static void QueueTestAnswer(int button);
    static void RemoveTestHook();
    static const std::vector<QString>& ShownTexts();

private:
    QString m_text;
};

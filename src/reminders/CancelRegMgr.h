#pragma once

#include "platform/Service.h"
#include "reminders/BetterDialog.h"
#include "reminders/RegStatusWriter.h"

#include <QFont>

#include <optional>
#include <string>
#include <string_view>

/// The dialog of the quit and later commands: register now (back to the wizard), never
/// register, or be reminded in two weeks.
class CancelRegMgr : public BetterDialog {
public:
    static constexpr int kDefaultTemplate = 2100;
    static constexpr int kDefaultIntervalMinutes = 20160;
    static constexpr int kIdNeverRegister = 3;
    static constexpr int kIdRemindLater = 4;
    static constexpr int kIdQuestion = 6002;
    /// The scheduler's file name in its folder and its login entry.
    static constexpr const char* kSchedulerFileName = "Brevant Scheduler";
    static constexpr const char* kLoginEntryName = "brevant-scheduler.desktop";

    enum class Choice { RegisterNow, NeverRegister, RemindLater };

    /// The template falls back to 2100 when the one named is missing.
    CancelRegMgr(int templateId, std::string_view productCode, std::string_view productName,
        int intervalMinutes, QWidget* parent = nullptr);
    ~CancelRegMgr() override;

    /// The status Never Register writes instead of 'N'; 0 for none.
    void SetOutcomeCode(char code) { m_outcomeCode = code; }
    void SetHideCancel(bool hide) { m_hideCancel = hide; }

    /// Runs the dialog: QDialog::Accepted for register now (Escape too), QDialog::Rejected
    /// after the other two buttons.
    [[nodiscard]] int Run();
    [[nodiscard]] Choice LastChoice() const { return m_choice; }
    [[nodiscard]] int TemplateId() const { return m_templateId; }

    void OnInitDialog() override;
    void OnCancel() override;
    void OnCommand(int id) override;
    void OnNeverRegister();
    void OnRemindLater();

    /// 20160 minutes, or the third test value when it lies between 1 and 999.
    [[nodiscard]] static int ReminderInterval();

    /// Who answers the dialog (Service<CancelRegMgr::Person>): the one at the screen, or a
    /// test's stand-in that names the button to press.
    class Person {
    public:
        virtual ~Person() = default;
        /// Nothing leaves the dialog to the person at the screen.
        [[nodiscard]] virtual std::optional<Choice> Answer() = 0;
        static Person& Real();
    };

private:
    /// The scheduler program and its login entry; false when either could not be written.
    [[nodiscard]] bool InstallScheduler() const;
    /// The product's reminder; false when it could not be stored.
    [[nodiscard]] bool StoreReminder() const;

    int m_templateId;
    std::string m_productCode;
    std::string m_productName;
    int m_interval;
    QFont m_textFont;
    RegStatusWriter m_statusWriter;
    bool m_hideCancel = false;
    char m_outcomeCode = 0;
    Choice m_choice = Choice::RegisterNow;
};

/// The quit (later false) or later (later true) dialog for the product, as the registration
/// window runs it; lastResult is the letter of this run's register command, or 0.
CancelRegMgr::Choice RunCancelDialog(int templateId, std::string_view productCode,
    std::string_view productName, int intervalMinutes, char lastResult, bool later,
    QWidget* parent = nullptr);

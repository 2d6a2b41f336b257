/*
 * Provides the shared ground for scheduler tests that run in one process: a held clock, shortened
 * pauses, an automatic answer for the reminder window and a recorder for program starts.
 * ReminderAnswers takes the place of the person at the window, and SchedulerFixture joins it with
 * helpers that write records as raw bytes and parse them back. The usual order is to store
 * records, choose the answers, run the code and then read Shown, m_started and Stored.
 */
#pragma once

#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/Shell.h"
#include "reminders/ReminderBytes.h"
#include "reminders/ReminderKeeper.h"
#include "scheduler/ReminderDialog.h"
#include "support/TempEnv.h"
#include "support/TestPlatform.h"
#include "support/TestTime.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace schedulertest {

/// While this lives, the reminder window presses the next queued button (or the default
/// one) instead of waiting for a person, and notes each text it would have shown.
class ReminderAnswers final : public ReminderDialog::Person {
public:
    explicit ReminderAnswers(int defaultButton) { Reset(defaultButton); }
    /// A new default, with nothing queued and nothing shown.
    void Reset(int defaultButton)
    {
        m_defaultButton = defaultButton;
        m_queued.clear();
        m_shown.clear();
    }
    void Queue(int button) { m_queued.push_back(button); }
    // Refers to the live list, which Reset empties.
    const std::vector<QString>& Shown() const { return m_shown; }

    std::optional<int> Answer(const QString& text) override
    {
        // The text is noted before a button is chosen, so prompts answered by default are listed
        // too.
        m_shown.push_back(text);
        if (m_queued.empty())
            return m_defaultButton;
        const int button = m_queued.front();
        m_queued.pop_front();
        return button;
    }

private:
    int m_defaultButton = 0;
    std::deque<int> m_queued;
    std::vector<QString> m_shown;
    // Declared last so that the lists exist before this object is put to use as the Person, and so
    // that it is withdrawn before they are destroyed.
    platform::ScopedService<ReminderDialog::Person> m_use { *this };
};

// Unsigned 32-bit, the type of a record's due time, so that sums with it compare without sign
// warnings.
constexpr std::uint32_t kNow = 1700000000;

/// A fresh settings folder, the clock held at kNow, the reminder window answered by a hook
/// and program starts recorded rather than made.
class SchedulerFixture : public testing::Test {
protected:
    testsupport::HeldClock m_clock;
    testsupport::ScaledPauses m_pauses;
    ReminderAnswers m_reminderAnswers { 2 };
    testsupport::RecordingShell m_shell;

    void SetUp() override
    {
        m_clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
        m_shell.Set([this](const QString& what, const QStringList& args) {
            m_started.emplace_back(what, args);
            // Reports a successful start, so the code under test carries on as if the program were
            // running.
            return true;
        });
    }
    void TearDown() override { }

    static remindertest::HandRecord Reminder(std::string code, std::string text, std::uint32_t due)
    {
        remindertest::HandRecord hand;
        hand.code = std::move(code);
        hand.text = std::move(text);
        // Created one full interval, 14 days, before kNow.
        hand.created = kNow - 20160 * 60;
        hand.interval = 20160 * 60;
        hand.due = due;
        // The text is the same whatever due is passed, so the two need not agree.
        hand.dueText = "2311142213";
        hand.command = "/opt/brevant/brevant";
        return hand;
    }

    static void Store(std::initializer_list<remindertest::HandRecord> records)
    {
        remindertest::Bytes bytes;
        for (const remindertest::HandRecord& record : records) {
            remindertest::Bytes one = record.Build();
            // Records are laid end to end in the order given, which is the order the tests expect
            // prompts in.
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        remindertest::StoreSchedules(bytes);
    }

    static std::vector<ReminderRecord> Stored()
    {
        remindertest::Bytes bytes = remindertest::StoredSchedules();
        return ReminderKeeper::Parse(bytes.data(), bytes.size());
    }

    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const QString& text : m_reminderAnswers.Shown())
            texts.push_back(text.toStdString());
        return texts;
    }

    testsupport::TempEnv m_env;
    std::vector<std::pair<QString, QStringList>> m_started;
};

} // namespace schedulertest

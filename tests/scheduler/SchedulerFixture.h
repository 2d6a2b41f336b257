/*
 * Gives scheduler tests a controlled world and short helpers for filling and reading the reminder
 * store. SetUp replaces the clock, the reminder window and program starts, and TearDown puts them
 * back, since these replacements are global and would reach into the next test. Tests write with
 * Reminder and Store, run the scheduler, and then look at Stored, Shown and m_started.
 */
#pragma once

#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/Shell.h"
#include "reminders/ReminderBytes.h"
#include "reminders/ReminderKeeper.h"
#include "scheduler/ReminderDialog.h"
#include "support/TempEnv.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace schedulertest {

// 2023-11-14 22:13:20 UTC, the minute that the due text in Reminder spells out.
constexpr std::uint32_t kNow = 1700000000;

/// A fresh settings folder, the clock held at kNow, the reminder window answered by a hook
/// and program starts recorded rather than made.
class SchedulerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        platform::Clock::SetTestNow(
            std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
        // Answer 2 is Remind Me Later, so a test that sets no answer of its own has its due
        // reminders postponed.
        ReminderDialog::InstallTestHook(2);
        // Reports success to the caller without starting anything. It captures the fixture, so it
        // has to be removed before the fixture goes.
        platform::Shell::SetRecorder([this](const QString& what, const QStringList& args) {
            m_started.emplace_back(what, args);
            return true;
        });
    }
    void TearDown() override
    {
        platform::Shell::SetRecorder(nullptr);
        ReminderDialog::RemoveTestHook();
        platform::Clock::SetTestNow(std::nullopt);
        // SetUp leaves the factor alone, but a test may have shortened its pauses.
        platform::Pause::SetTestTimeFactor(1.0);
    }

    static remindertest::HandRecord Reminder(std::string code, std::string text, std::uint32_t due)
    {
        remindertest::HandRecord hand;
        hand.code = std::move(code);
        hand.text = std::move(text);
        // Created one full interval of two weeks before kNow. The due time is the caller's choice,
        // while the due text stays fixed and does not follow it.
        hand.created = kNow - 20160 * 60;
        hand.interval = 20160 * 60;
        hand.due = due;
        hand.dueText = "2311142213";
        hand.command = "/opt/brevant/brevant";
        return hand;
    }

    static void Store(std::initializer_list<remindertest::HandRecord> records)
    {
        remindertest::Bytes bytes;
        for (const remindertest::HandRecord& record : records) {
            remindertest::Bytes one = record.Build();
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        remindertest::StoreSchedules(bytes);
    }

    static std::vector<ReminderRecord> Stored()
    {
        remindertest::Bytes bytes = remindertest::StoredSchedules();
        // Reads by the same rules as the keeper, so a damaged record would end this list early.
        return ReminderKeeper::Parse(bytes.data(), bytes.size());
    }

    static std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        for (const QString& text : ReminderDialog::ShownTexts())
            texts.push_back(text.toStdString());
        return texts;
    }

    testsupport::TempEnv m_env;
    std::vector<std::pair<QString, QStringList>> m_started;
};

} // namespace schedulertest

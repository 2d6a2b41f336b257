#pragma once

#include "reminders/ReminderRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The list of pending reminders in "RegReminders/Schedules", shared by the wizard and the
/// scheduler. Every write reloads the stored list and applies this keeper's changes to it
/// while a lock file beside the settings file is held, so two processes never lose each
/// other's reminders.
class ReminderKeeper {
public:
    static constexpr int kMaxRecords = 20;
    static constexpr const char* kSchedulesKey = "RegReminders/Schedules";

    /// Loads at once.
    ReminderKeeper();
    /// Saves when a change is pending.
    virtual ~ReminderKeeper();
    ReminderKeeper(const ReminderKeeper&) = delete;
    ReminderKeeper& operator=(const ReminderKeeper&) = delete;

    /// Drops what is held and reads the test values and the stored reminders afresh.
    void Load();
    /// Stores a reminder due minutes from now (the third test value instead, when set),
    /// replacing the product's first one in place. False when the list is full and holds none
    /// of the product's (the new one is dropped), or when the store could not be written.
    [[nodiscard]] bool AddReminder(std::string_view productCode, std::string_view text,
        std::string_view command, std::int64_t minutes);
    /// Writes the stored list with this keeper's changes applied and the voided reminders
    /// removed; the walk starts again. False when the store could not be locked or written.
    [[nodiscard]] bool Save();

    /// The scheduler's walk: the next reminder not voided, or null at the end.
    const ReminderRecord* NextActive();
    /// Voids every reminder of the product; true when one matched.
    [[nodiscard]] bool VoidByCode(std::string_view productCode);
    /// Postpones every reminder of the product by its interval (minutes, when positive);
    /// true when one matched.
    [[nodiscard]] bool RescheduleByCode(std::string_view productCode, std::int64_t minutes);

    [[nodiscard]] int Count() const { return static_cast<int>(m_records.size()); }
    const ReminderRecord& Record(int index) const { return m_records.at(index); }
    const std::string& TestValuesText() const { return m_testValues; }
    [[nodiscard]] bool IsDirty() const { return m_dirty; }

    /// The records of a stored value: from the start, while whole 220-byte records whose kind
    /// begins with "RM" follow one another; the first 20 are kept.
    static std::vector<ReminderRecord> Parse(const std::uint8_t* data, std::size_t size);
    static std::vector<std::uint8_t> Serialize(const std::vector<ReminderRecord>& records);

    /// How long a writer waits for another process to finish its change.
    static constexpr int kLockWaitMilliseconds = 10000;

private:
    struct Change {
        enum class Kind { Void, Reschedule } kind;
        std::string productCode;
        std::int64_t minutes;
        std::int64_t now;
        // A void names the reminders it was made on by their due times: a reminder of the
        // product added or postponed since by another process is a new one, and stays.
        std::vector<std::uint32_t> dues;
    };

    [[nodiscard]] static bool ApplyChange(
        std::vector<ReminderRecord>& records, Change& change, bool replay);
    static std::vector<ReminderRecord> ReadStored();
    [[nodiscard]] bool WriteLocked(std::vector<ReminderRecord> records);

    std::vector<ReminderRecord> m_records;
    int m_cursor = -1;
    std::string m_testValues;
    bool m_dirty = false;
    // The changes since the last load, replayed on the stored list at the next save.
    std::vector<Change> m_changes;
};

#include "reminders/ReminderKeeper.h"

#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "reminders/TestValues.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <chrono>

namespace {

std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        platform::Clock::Now().time_since_epoch())
        .count();
}

// Held from the reload of the stored reminders until the changed list is in the settings
// file. Not the settings file's own lock name: the settings layer takes that one itself
// while it writes.
class ScheduleLock {
public:
    ScheduleLock()
        : m_lock(LockPath())
    {
    }

    bool Acquire()
    {
        // The library's own wait backs off to seconds between tries, which lets one busy
        // process starve the others; short tries keep the turns fair.
        constexpr std::int64_t kRetryMilliseconds = 2;
        const std::int64_t deadline
            = platform::Clock::Milliseconds() + ReminderKeeper::kLockWaitMilliseconds;
        while (!m_lock.tryLock(0)) {
            if (m_lock.error() == QLockFile::PermissionError
                || m_lock.error() == QLockFile::UnknownError
                || platform::Clock::Milliseconds() >= deadline)
                return false;
            platform::Pause::Milliseconds(kRetryMilliseconds);
        }
        return true;
    }

private:
    static QString LockPath()
    {
        QFileInfo settings(platform::Profile::FilePath());
        QDir().mkpath(settings.absolutePath());
        return settings.absoluteFilePath() + ".reminders.lock";
    }

    QLockFile m_lock;
};

} // namespace

ReminderKeeper::ReminderKeeper()
{
    Load();
}

ReminderKeeper::~ReminderKeeper()
{
    if (m_dirty && !Save())
        qWarning("Changed reminders could not be stored; they stay as they were.");
}

std::vector<ReminderRecord> ReminderKeeper::Parse(const std::uint8_t* data, std::size_t size)
{
    std::vector<ReminderRecord> records;
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t left = size - pos;
        if (left < ReminderRecord::kKindOffset + 2)
            break;
        const std::uint8_t* kind = data + pos + ReminderRecord::kKindOffset;
        if (kind[0] != 'R' || kind[1] != 'M')
            break;
        // A size field other than 220, or a record cut short, ends the list here.
        auto record = ReminderRecord::FromBytes(data + pos, left);
        if (!record)
            break;
        if (records.size() < static_cast<std::size_t>(kMaxRecords))
            records.push_back(*record);
        pos += ReminderRecord::kSize;
    }
    return records;
}

std::vector<std::uint8_t> ReminderKeeper::Serialize(const std::vector<ReminderRecord>& records)
{
    std::vector<std::uint8_t> out;
    out.reserve(records.size() * ReminderRecord::kSize);
    for (const ReminderRecord& record : records) {
        ReminderRecord::Bytes bytes = record.ToBytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<ReminderRecord> ReminderKeeper::ReadStored()
{
    // Under the lock this must be the file as it is now, not this process's cached copy.
    auto bytes = platform::Profile::ReadBinaryFresh(kSchedulesKey);
    if (!bytes)
        return {};
    return Parse(bytes->data(), bytes->size());
}

void ReminderKeeper::Load()
{
    m_testValues = platform::Profile::ReadString(TestValues::kKey);
    m_records = ReadStored();
    m_changes.clear();
    m_cursor = -1;
    m_dirty = false;
}

bool ReminderKeeper::ApplyChange(std::vector<ReminderRecord>& records, Change& change, bool replay)
{
    bool matched = false;
    for (ReminderRecord& record : records) {
        if (!record.HasCode(change.productCode))
            continue;
        matched = true;
        if (change.kind == Change::Kind::Void) {
            if (!replay && !record.IsVoid()) {
                change.dues.push_back(record.Due());
                record.MarkVoid();
            } else if (replay
                && std::find(change.dues.begin(), change.dues.end(), record.Due())
                    != change.dues.end()) {
                record.MarkVoid();
            }
        } else if (!record.IsVoid()) {
            record.Reschedule(change.minutes, change.now);
        }
    }
    return matched;
}

bool ReminderKeeper::WriteLocked(std::vector<ReminderRecord> records)
{
    std::erase_if(records, [](const ReminderRecord& record) { return record.IsVoid(); });
    // On failure the pending changes stay, so the keeper's last save tries them again.
    if (!platform::Profile::WriteBinary(kSchedulesKey, Serialize(records)))
        return false;
    m_records = std::move(records);
    m_changes.clear();
    m_cursor = -1;
    m_dirty = false;
    return true;
}

bool ReminderKeeper::Save()
{
    ScheduleLock lock;
    if (!lock.Acquire())
        return false;
    // Another process may have changed the list since it was loaded: apply this keeper's
    // changes to the list as it is stored now.
    std::vector<ReminderRecord> records = ReadStored();
    for (Change& change : m_changes) {
        // A replayed change whose record another process removed has nothing left to change.
        (void)ApplyChange(records, change, true);
    }
    return WriteLocked(std::move(records));
}

bool ReminderKeeper::AddReminder(std::string_view productCode, std::string_view text,
    std::string_view command, std::int64_t minutes)
{
    TestValues testValues(m_testValues);
    if (testValues.IsSet() && testValues.Count() >= 3 && *testValues.Number(2) > 0)
        minutes = *testValues.Number(2);
    ReminderRecord record = ReminderRecord::Make(productCode, text, command, minutes, NowSeconds());

    ScheduleLock lock;
    if (!lock.Acquire())
        return false;
    Load();
    auto same = std::find_if(m_records.begin(), m_records.end(),
        [&](const ReminderRecord& held) { return held.HasCode(productCode); });
    if (same != m_records.end())
        *same = record;
    else if (m_records.size() < static_cast<std::size_t>(kMaxRecords))
        m_records.push_back(record);
    else
        return false;
    return WriteLocked(m_records);
}

const ReminderRecord* ReminderKeeper::NextActive()
{
    int count = Count();
    while (m_cursor < count) {
        ++m_cursor;
        if (m_cursor < count && !m_records[m_cursor].IsVoid())
            return &m_records[m_cursor];
    }
    return nullptr;
}

bool ReminderKeeper::VoidByCode(std::string_view productCode)
{
    Change change { Change::Kind::Void, std::string(productCode), 0, NowSeconds(), {} };
    if (!ApplyChange(m_records, change, false))
        return false;
    m_changes.push_back(std::move(change));
    m_dirty = true;
    return true;
}

bool ReminderKeeper::RescheduleByCode(std::string_view productCode, std::int64_t minutes)
{
    Change change { Change::Kind::Reschedule, std::string(productCode), minutes, NowSeconds(), {} };
    if (!ApplyChange(m_records, change, false))
        return false;
    m_changes.push_back(std::move(change));
    m_dirty = true;
    return true;
}

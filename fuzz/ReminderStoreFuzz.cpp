// The reminder store. An input starting with 'S' is a whole settings file: the keeper loads
// it, changes it and saves it, and what it saved is what the next keeper finds. Any other
// input is a "Schedules" value, whose records must write out and read back unchanged.
#include "FuzzEnvironment.h"

#include "platform/Profile.h"
#include "reminders/ReminderKeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

void CheckScheduleValue(const std::uint8_t* data, std::size_t size)
{
    std::vector<ReminderRecord> records = ReminderKeeper::Parse(data, size);
    FUZZ_CHECK(records.size() <= static_cast<std::size_t>(ReminderKeeper::kMaxRecords));
    std::vector<std::uint8_t> bytes = ReminderKeeper::Serialize(records);
    FUZZ_CHECK(bytes.size() == records.size() * ReminderRecord::kSize);
    FUZZ_CHECK(
        ReminderKeeper::Serialize(ReminderKeeper::Parse(bytes.data(), bytes.size())) == bytes);
}

std::vector<std::uint8_t> Held(const ReminderKeeper& keeper)
{
    std::vector<ReminderRecord> records;
    for (int i = 0; i < keeper.Count(); ++i)
        records.push_back(keeper.Record(i));
    return ReminderKeeper::Serialize(records);
}

void CheckSettingsText(const std::uint8_t* data, std::size_t size)
{
    static const QString path = platform::Profile::FilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    FUZZ_CHECK(fuzzsupport::WriteFile(path, data, size));
    ReminderKeeper keeper;
    FUZZ_CHECK(keeper.Count() <= ReminderKeeper::kMaxRecords);
    std::string first;
    if (const ReminderRecord* record = keeper.NextActive()) {
        first = record->ProductCode();
        // Either outcome may be right for these bytes; what was stored is checked below.
        static_cast<void>(keeper.RescheduleByCode(first, 0));
    }
    if (const ReminderRecord* record = keeper.NextActive())
        static_cast<void>(keeper.VoidByCode(record->ProductCode()));
    if (!keeper.Save())
        return;
    static_cast<void>(keeper.AddReminder(
        "FZZ1", std::string(reinterpret_cast<const char*>(data), size / 8), "/bin/true", 30));
    const std::vector<std::uint8_t> saved = Held(keeper);

    ReminderKeeper again;
    FUZZ_CHECK(Held(again) == saved);
    auto stored = platform::Profile::ReadBinary(ReminderKeeper::kSchedulesKey);
    FUZZ_CHECK(stored && *stored == saved);
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::PrepareProcess(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == 'S')
        CheckSettingsText(data + 1, size - 1);
    else
        CheckScheduleValue(data, size);
    return 0;
}

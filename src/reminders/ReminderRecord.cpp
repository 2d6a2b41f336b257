/*
 * Converts a reminder between fields in memory and its fixed 220-byte form, and keeps the values
 * derived from a due time in step with it. Make fills a new record, while FromBytes and ToBytes
 * copy field by field at the header's offsets. Numbers pass through the little-endian helpers, so
 * the layout does not depend on the host's byte order or on struct padding. Reschedule and
 * MarkVoid change only the object, so a caller must write ToBytes out again for the change to
 * last.
 */
#include "reminders/ReminderRecord.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;

// The lowest byte goes first: 220 is stored as DC 00 00 00 in hex.
void PutLittle32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t GetLittle32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16)
        | (std::uint32_t(at[3]) << 24);
}

// The record's times are unsigned 32-bit seconds; anything outside is held at the edge
// rather than wrapped round to a time long past.
std::uint32_t ClampSeconds(std::int64_t seconds)
{
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

// The limit is tested before multiplying, so a huge count cannot overflow 64 bits. 71582788
// minutes still fit, as 4294967280 seconds; one minute more gives the 32-bit maximum, and negative
// minutes give 0.
std::uint32_t MinutesToSeconds(std::int64_t minutes)
{
    if (minutes > std::numeric_limits<std::uint32_t>::max() / kSecondsPerMinute)
        return std::numeric_limits<std::uint32_t>::max();
    return ClampSeconds(minutes * kSecondsPerMinute);
}

// Text fields are NUL-padded; a text as long as the field fills it without a terminator.
template <std::size_t N>
void PutText(std::array<std::uint8_t, N>& field, std::string_view text, std::size_t limit)
{
    // Clearing first removes what a longer, earlier text left behind, as when eleven zeros give
    // way to a ten-digit due text. The limit must not exceed N, since the copy checks nothing
    // else.
    field.fill(0);
    std::size_t n = std::min(text.size(), limit);
    std::memcpy(field.data(), text.data(), n);
}

template <std::size_t N> std::string GetText(const std::array<std::uint8_t, N>& field)
{
    // Without a NUL the search ends at the field's end, so a full field is read whole and never
    // past its bounds.
    auto end = std::find(field.begin(), field.end(), std::uint8_t(0));
    return std::string(field.begin(), end);
}

template <std::size_t N> void Copy(std::array<std::uint8_t, N>& field, const std::uint8_t* from)
{
    std::memcpy(field.data(), from, N);
}

template <std::size_t N> void Put(std::uint8_t* to, const std::array<std::uint8_t, N>& field)
{
    std::memcpy(to, field.data(), N);
}

} // namespace

std::array<std::uint8_t, 4> ReminderRecord::CodeBytes(std::string_view productCode)
{
    // "AB" becomes 'A', 'B' and two blanks, while "ABCDE" and "ABCD" give the same four bytes.
    std::array<std::uint8_t, 4> bytes { ' ', ' ', ' ', ' ' };
    for (std::size_t i = 0; i < bytes.size() && i < productCode.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(productCode[i]);
    return bytes;
}

std::string ReminderRecord::FormatDueText(std::uint32_t due)
{
    if (due == 0)
        return std::string(kDueTextSize - 1, '0');
    QDateTime local = QDateTime::fromSecsSinceEpoch(due).toLocalTime();
    return local.toString(QStringLiteral("yyMMddHHmm")).toStdString();
}

ReminderRecord ReminderRecord::Make(std::string_view productCode, std::string_view text,
    std::string_view command, std::int64_t minutes, std::int64_t now)
{
    ReminderRecord record;
    PutText(record.m_kind, kLive, 4);
    record.m_code = CodeBytes(productCode);
    PutText(record.m_text, text, kTextSize);
    // The command field keeps its terminator.
    PutText(record.m_command, command, kCommandSize - 1);
    record.m_created = ClampSeconds(now);
    record.m_interval = MinutesToSeconds(minutes);
    // The sum is taken in 64 bits because two large 32-bit values would wrap; a due time past the
    // range stays at the maximum.
    record.m_due = ClampSeconds(std::int64_t(record.m_created) + record.m_interval);
    PutText(record.m_dueText, FormatDueText(record.m_due), kDueTextSize - 1);
    record.m_postponed = 0;
    PutText(record.m_tail, "ZZ", 2);
    return record;
}

std::optional<ReminderRecord> ReminderRecord::FromBytes(const std::uint8_t* data, std::size_t size)
{
    // The length is tested first, so the size field is read only when its bytes are there. Nothing
    // else is checked here: a void or unknown kind still gives a record, and IsReadable tells them
    // apart.
    if (size < kSize || GetLittle32(data + kSizeOffset) != kSize)
        return std::nullopt;
    ReminderRecord record;
    Copy(record.m_kind, data + kKindOffset);
    Copy(record.m_code, data + kCodeOffset);
    Copy(record.m_text, data + kTextOffset);
    record.m_created = GetLittle32(data + kCreatedOffset);
    record.m_due = GetLittle32(data + kDueOffset);
    record.m_interval = GetLittle32(data + kIntervalOffset);
    Copy(record.m_dueText, data + kDueTextOffset);
    record.m_postponed = GetLittle32(data + kPostponedOffset);
    // The reserved bytes are carried along unread, so a record that is loaded and saved again
    // keeps them.
    Copy(record.m_reserved, data + kReservedOffset);
    Copy(record.m_command, data + kCommandOffset);
    Copy(record.m_tail, data + kEndMarkOffset);
    return record;
}

ReminderRecord::Bytes ReminderRecord::ToBytes() const
{
    Bytes out {};
    PutLittle32(out.data() + kSizeOffset, kSize);
    Put(out.data() + kKindOffset, m_kind);
    Put(out.data() + kCodeOffset, m_code);
    Put(out.data() + kTextOffset, m_text);
    PutLittle32(out.data() + kCreatedOffset, m_created);
    PutLittle32(out.data() + kDueOffset, m_due);
    PutLittle32(out.data() + kIntervalOffset, m_interval);
    Put(out.data() + kDueTextOffset, m_dueText);
    PutLittle32(out.data() + kPostponedOffset, m_postponed);
    Put(out.data() + kReservedOffset, m_reserved);
    Put(out.data() + kCommandOffset, m_command);
    Put(out.data() + kEndMarkOffset, m_tail);
    return out;
}

// The comparison is strict: with a due time of 1000, the record is not due at 1000 but is at 1001.
// A due time of 0 is never due.
bool ReminderRecord::IsDue(std::int64_t now) const
{
    return m_due != 0 && now > std::int64_t(m_due);
}

void ReminderRecord::Reschedule(std::int64_t minutes, std::int64_t now)
{
    // Zero or negative minutes keep the stored interval.
    if (minutes > 0)
        m_interval = MinutesToSeconds(minutes);
    // The new time counts from now and not from the old due time: an interval of 3600 at 10000
    // gives 13600, however late the reminder was.
    m_due = ClampSeconds(now + std::int64_t(m_interval));
    // The count stops at its maximum instead of returning to 0.
    if (m_postponed < std::numeric_limits<std::uint32_t>::max())
        ++m_postponed;
    // The text repeats the due time, so it must be rebuilt whenever m_due changes.
    PutText(m_dueText, FormatDueText(m_due), kDueTextSize - 1);
}

bool ReminderRecord::IsReadable() const
{
    return m_kind[0] == 'R' && m_kind[1] == 'M';
}

void ReminderRecord::MarkVoid()
{
    // "VOID" does not begin with "RM", so the record also stops being readable; its other fields
    // stay as they were.
    PutText(m_kind, kVoid, 4);
}

bool ReminderRecord::HasCode(std::string_view productCode) const
{
    // The argument is padded or cut like the stored code, so "AB" matches a record made with "AB",
    // and so does ProductCode's blank-padded result.
    return m_code == CodeBytes(productCode);
}

std::string ReminderRecord::Kind() const
{
    return std::string(m_kind.begin(), m_kind.end());
}

std::string ReminderRecord::ProductCode() const
{
    return std::string(m_code.begin(), m_code.end());
}

std::string ReminderRecord::Text() const
{
    return GetText(m_text);
}

std::string ReminderRecord::Command() const
{
    return GetText(m_command);
}

std::string ReminderRecord::DueText() const
{
    return GetText(m_dueText);
}

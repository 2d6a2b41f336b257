/*
 * Builds reminder records byte by byte and moves them to and from the settings file without going
 * through the classes being tested. A test fills in a HandRecord, calls Build, and either compares
 * the bytes with what was stored or stores them for the code under test to read.
 */
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace remindertest {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first: 1209600, or 0x127500, becomes 00 75 12 00. The vector must already
// reach at + 3, as nothing is appended.
inline void PutLittle32(Bytes& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    out[at + 2] = static_cast<std::uint8_t>(value >> 16);
    out[at + 3] = static_cast<std::uint8_t>(value >> 24);
}

inline void PutText(Bytes& out, std::size_t at, const std::string& text)
{
    std::memcpy(out.data() + at, text.data(), text.size());
}

/// A 220-byte reminder record laid out field by field, independently of the code under test.
struct HandRecord {
    std::string kind = "RMD1";
    std::string code = "BRV1";
    std::string text = "Brevant";
    std::uint32_t created = 0;
    std::uint32_t due = 0;
    std::uint32_t interval = 0;
    std::string dueText = "00000000000";
    std::uint32_t postponed = 0;
    std::string command = "/opt/brevant/brevant";
    std::uint32_t size = 220;

    Bytes Build() const
    {
        // The zero fill supplies the end of each shorter text and the bytes no field covers, 72 to
        // 87 among them. PutText does not check lengths, so a text must fit before the next
        // offset: 32 bytes for text, 12 for dueText. The size field is only written, and does not
        // change the 220 bytes.
        Bytes out(220, 0);
        PutLittle32(out, 0, size);
        PutText(out, 4, kind);
        PutText(out, 8, code);
        PutText(out, 12, text);
        PutLittle32(out, 44, created);
        PutLittle32(out, 48, due);
        PutLittle32(out, 52, interval);
        PutText(out, 56, dueText);
        PutLittle32(out, 68, postponed);
        PutText(out, 88, command);
        PutText(out, 216, "ZZ");
        return out;
    }
};

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The settings file read and written with the settings class directly, as another program
// sharing it would.
inline QSettings SharedSettings()
{
    // The path is set on each call because it affects only QSettings objects made later, and the
    // config location may differ from one test to the next.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return QSettings("Verimont", "Brevantia");
}

inline void StoreSchedules(const Bytes& bytes)
{
    QSettings settings = SharedSettings();
    settings.setValue("RegReminders/Schedules",
        QByteArray(
            reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    settings.sync();
}

inline Bytes StoredSchedules()
{
    QByteArray value = SharedSettings().value("RegReminders/Schedules").toByteArray();
    return Bytes(value.begin(), value.end());
}

// Tells a missing value from an empty one, which StoredSchedules returns alike.
inline bool HasStoredSchedules()
{
    return SharedSettings().contains("RegReminders/Schedules");
}

inline void StoreTestValues(const char* text)
{
    QSettings settings = SharedSettings();
    settings.setValue("RegReminders/TestVals", QString::fromLatin1(text));
    settings.sync();
}

} // namespace remindertest

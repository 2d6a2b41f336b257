#include "platform/Profile.h"

#include "platform/Ansi.h"
#include "platform/DamagedFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <atomic>
#include <memory>

namespace platform {

namespace {

constexpr const char* kOrganization = "Verimont";
constexpr const char* kApplication = "Brevantia";

QSettings Open()
{
    // QSettings resolves the user folder once per process; point it at the current one so a
    // changed XDG_CONFIG_HOME takes effect.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return QSettings(kOrganization, kApplication);
}

// QSettings rejects keys that are empty once their slashes are dropped, with a warning.
bool IsValidKey(std::string_view key)
{
    return key.find_first_not_of("/\\") != std::string_view::npos;
}

QVariant Value(std::string_view key)
{
    if (!IsValidKey(key))
        return {};
    return Open().value(FromAnsi(key));
}

// The settings file as it is now, parsed afresh. Within one process the settings layer serves
// its cached copy while the file's size and time look unchanged, which misses another process's
// write of the same size within the file system's time resolution, and hides a parse error.
class FreshSettings {
public:
    FreshSettings()
    {
        QFile file(Open().fileName());
        if (!file.exists()) {
            m_absent = true;
            return;
        }
        QByteArray text;
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
        // A name the settings layer has never seen, so it has no copy to serve; the counter
        // keeps the names of one process apart.
        static std::atomic<unsigned> snapshots { 0 };
        m_snapshot.setFileTemplate(QDir::tempPath()
            + QStringLiteral("/brevant-settings-%1-XXXXXX").arg(snapshots.fetch_add(1)));
        if (file.error() != QFileDevice::NoError || !m_snapshot.open()
            || m_snapshot.write(text) != text.size() || !m_snapshot.flush())
            return;
        m_settings = std::make_unique<QSettings>(m_snapshot.fileName(), QSettings::IniFormat);
    }

    bool Absent() const { return m_absent; }
    /// Null when the file could not be read.
    QSettings* Settings() const { return m_settings.get(); }
    /// The file is there and the settings layer could not parse all of it.
    bool Unparsed() const { return m_settings && m_settings->status() == QSettings::FormatError; }

private:
    bool m_absent = false;
    QTemporaryFile m_snapshot;
    std::unique_ptr<QSettings> m_settings;
};

bool Write(std::string_view key, const QVariant& value)
{
    if (!IsValidKey(key))
        return false;
    // The settings layer rewrites a file it could not parse from the part it understood.
    const bool unparsed = FreshSettings().Unparsed();
    auto settings = Open();
    if (unparsed && !KeepDamagedCopy(settings.fileName()))
        return false;
    settings.setValue(FromAnsi(key), value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // A parse error met on the way stays in the status after a good write: the file as it is
    // now tells whether the value is there.
    if (settings.status() != QSettings::FormatError)
        return false;
    FreshSettings now;
    if (!now.Settings())
        return false;
    const QVariant stored = now.Settings()->value(FromAnsi(key));
    // Read back from the file every value but bytes is text.
    if (value.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == value.toByteArray();
    return stored.toString() == value.toString();
}

// An unquoted value with commas in a hand-edited file reads back as a list.
QString AsText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

std::string Profile::ReadString(std::string_view key, std::string_view fallback)
{
    QVariant value = Value(key);
    if (!value.isValid())
        return std::string(fallback);
    return ToAnsi(AsText(value));
}

bool Profile::WriteString(std::string_view key, std::string_view value)
{
    return Write(key, FromAnsi(value));
}

int Profile::ReadInt(std::string_view key, int fallback)
{
    QVariant value = Value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    int number = AsText(value).toInt(&ok);
    return ok ? number : fallback;
}

bool Profile::WriteInt(std::string_view key, int value)
{
    return Write(key, value);
}

namespace {

std::optional<std::vector<std::uint8_t>> AsBinary(const QVariant& value)
{
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray) {
        bytes = value.toByteArray();
    } else if (value.typeId() == QMetaType::QString) {
        std::string text = ToAnsi(value.toString());
        bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } else {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> Profile::ReadBinary(std::string_view key)
{
    return AsBinary(Value(key));
}

std::optional<std::vector<std::uint8_t>> Profile::ReadBinaryFresh(std::string_view key)
{
    if (!IsValidKey(key))
        return std::nullopt;
    FreshSettings fresh;
    if (fresh.Absent())
        return std::nullopt;
    if (!fresh.Settings())
        return ReadBinary(key);
    return AsBinary(fresh.Settings()->value(FromAnsi(key)));
}

bool Profile::WriteBinary(std::string_view key, const std::vector<std::uint8_t>& bytes)
{
    QByteArray data(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return Write(key, data);
}

bool Profile::Contains(std::string_view key)
{
    return IsValidKey(key) && Open().contains(FromAnsi(key));
}

void Profile::Remove(std::string_view key)
{
    if (!IsValidKey(key))
        return;
    auto settings = Open();
    settings.remove(FromAnsi(key));
    settings.sync();
}

QString Profile::FilePath()
{
    return Open().fileName();
}

} // namespace platform

#include "platform/Profile.h"

#include "platform/Ansi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <atomic>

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

bool Write(std::string_view key, const QVariant& value)
{
    if (!IsValidKey(key))
        return false;
    auto settings = Open();
    settings.setValue(FromAnsi(key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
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
    QFile file(FilePath());
    if (!file.exists())
        return std::nullopt;
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    // The settings layer parses a snapshot under a name it has never seen, so it has no copy
    // to serve from its cache; the counter keeps the names of one process apart.
    static std::atomic<unsigned> snapshots { 0 };
    QTemporaryFile snapshot(QDir::tempPath()
        + QStringLiteral("/brevant-settings-%1-XXXXXX").arg(snapshots.fetch_add(1)));
    if (file.error() != QFileDevice::NoError || !snapshot.open()
        || snapshot.write(text) != text.size() || !snapshot.flush())
        return ReadBinary(key);
    QSettings settings(snapshot.fileName(), QSettings::IniFormat);
    return AsBinary(settings.value(FromAnsi(key)));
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

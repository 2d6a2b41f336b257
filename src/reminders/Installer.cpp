/*
 * Copies a program out of the resources into a folder and can add a desktop entry that starts it
 * at login. The target has to be set first, since both the copy and the entry use that stored
 * path, and the program should be installed before its entry is written. Both files go through one
 * replacing write, so repeating an installation overwrites them. Failures come back as a result
 * code.
 */
#include "reminders/Installer.h"

#include "platform/Resources.h"
#include "platform/SpecialPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Everyone may read and run the program, and only its owner may change it. The login entry below
// is the same without the right to run.
constexpr QFileDevice::Permissions kProgramPermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kEntryPermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString FolderPath(Installer::SpecialFolder folder)
{
    switch (folder) {
    case Installer::SpecialFolder::Programs:
        return platform::SpecialPaths::dataDir() + "/Verimont";
    case Installer::SpecialFolder::Startup:
        return platform::SpecialPaths::startupDir();
    }
    return {};
}

// Writes the whole file beside the old one and renames it over; a short write or a failed
// flush leaves the old file as it was.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions mode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The permissions are set before the rename, so the file does not appear under its final name
    // with other ones.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.setPermissions(mode)) {
        file.cancelWriting();
        // After cancelWriting(), commit() discards the temporary file instead of renaming it.
        file.commit();
        return false;
    }
    return file.commit();
}

// A desktop entry's string value: backslashes and line breaks are escaped.
QString EscapeEntryString(const QString& value)
{
    // A raw line break would end the value, and the rest would be read as a new line of the entry.
    QString out;
    for (QChar c : value) {
        if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\t')
            out += QStringLiteral("\\t");
        else if (c == '\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

} // namespace

Installer::Installer(std::string_view resourceType, std::string_view resourceName)
    : m_type(resourceType)
    , m_name(resourceName)
{
}

Installer::~Installer() = default;

int Installer::SetTargetInSpecialFolder(SpecialFolder folder, const QString& fileName)
{
    // The folder is created if needed. On failure the earlier target stays as it was.
    QString path = FolderPath(folder);
    if (path.isEmpty() || !QDir().mkpath(path))
        return kFailed;
    m_target = path + "/" + fileName;
    return kOk;
}

int Installer::Install()
{
    // An empty target means that no successful SetTargetInSpecialFolder came before.
    if (m_type.empty() || m_name.empty() || m_target.isEmpty())
        return kFailed;
    // One resource by its own name, never one reached through another folder.
    if (m_type.find('/') != std::string::npos || m_name.find('/') != std::string::npos)
        return kFailed;
    QFile resource(platform::Resources::Path(m_type, m_name));
    if (!resource.open(QIODevice::ReadOnly))
        return kFailed;
    QByteArray bytes = resource.readAll();
    return ReplaceFile(m_target, bytes, kProgramPermissions) ? kOk : kFailed;
}

QString Installer::DesktopExecValue(const QString& program)
{
    // Quoted as one argument: inside the quotes '"', '`', '$' and '\' take a backslash, and
    // '%' is doubled so it is not read as a field code.
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Two layers, undone by the reader in reverse order: quoting first, then the escaping of any
    // entry string. The path /opt/a$b%c is quoted as "/opt/a\$b%%c" and stored as "/opt/a\\$b%%c";
    // a single backslash in the path ends up as four.
    return EscapeEntryString(quoted);
}

// Needs only the target path and does not check that the program is there, so call it after
// Install() has succeeded.
int Installer::InstallLoginEntry(const QString& entryName, const QString& displayName)
{
    if (m_target.isEmpty() || entryName.isEmpty())
        return kFailed;
    QString folder = FolderPath(SpecialFolder::Startup);
    if (!QDir().mkpath(folder))
        return kFailed;
    // Both values go into one arg() call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside the display name would be replaced by the program path.
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=%1\n"
                                   "Comment=Reminds you to register your product\n"
                                   "Exec=%2\n"
                                   "NoDisplay=true\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n")
                        .arg(EscapeEntryString(displayName), DesktopExecValue(m_target));
    // The entry name is the file name, so installing again under the same name replaces the entry
    // and adds no second one.
    return ReplaceFile(folder + "/" + entryName, entry.toUtf8(), kEntryPermissions) ? kOk : kFailed;
}

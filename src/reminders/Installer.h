#pragma once

#include <QString>

#include <string>
#include <string_view>

/// Writes a program carried in the resources to a file, and the login entry that starts it.
class Installer {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;

    enum class SpecialFolder {
        /// $XDG_DATA_HOME/Verimont: where the scheduler program lives.
        Programs,
        /// $XDG_CONFIG_HOME/autostart: login entries.
        Startup,
    };

    Installer(std::string_view resourceType, std::string_view resourceName);
    virtual ~Installer();

    /// The target becomes fileName in the folder; kFailed when the folder cannot be made.
    [[nodiscard]] int SetTargetInSpecialFolder(SpecialFolder folder, const QString& fileName);
    void SetTarget(const QString& path) { m_target = path; }
    const QString& Target() const { return m_target; }

    /// Replaces the target with the resource, executable by its owner and readable by all.
    /// kFailed when type, name or target is empty, the resource is missing, or the file could
    /// not be written whole (a previous file then stays as it was).
    [[nodiscard]] int Install();
    /// Writes the desktop entry entryName in the startup folder, running the target at login.
    [[nodiscard]] int InstallLoginEntry(const QString& entryName, const QString& displayName);

    /// The Exec value of a desktop entry that runs program with no arguments.
    static QString DesktopExecValue(const QString& program);

private:
    std::string m_type;
    std::string m_name;
    QString m_target;
};

/*
 * Turns the program's arguments into an Invocation: a command, its export filters and the service
 * configuration. Settings are applied in rising order of precedence, with the environment first,
 * then the configuration file, then the options from left to right, so each source can override
 * the one before. ParseCommandLine drives this through ConfigPath and ReadOption and returns no
 * value on the first error, with the reason in the error argument. The argument list must not
 * include the program name, since its first entry is tested as the command.
 */
#include "service/CommandLine.h"

#include "service/RegistrationStore.h"

#include <QFileInfo>

namespace service {

namespace {

const char* const kSystemConfig = "/etc/brevant-service/brevant-service.conf";

/// The configuration file named by --config, or the system's one.
std::optional<QString> ConfigPath(const QStringList& arguments, QString& error)
{
    // The whole list is searched ahead of normal parsing, because the file has to be loaded before
    // any option can override it. If --config is given twice, the first file is the one loaded.
    const qsizetype at = arguments.indexOf(QStringLiteral("--config"));
    if (at >= 0) {
        if (at + 1 >= arguments.size()) {
            error = QStringLiteral("--config needs a file");
            return std::nullopt;
        }
        return arguments[at + 1];
    }
    const QString system = QString::fromLatin1(kSystemConfig);
    // There are three outcomes: a path to load, an empty string when the system file does not
    // exist, which is no error, and no value when --config lacks its file.
    return QFileInfo::exists(system) ? system : QString();
}

// On entry i stands on the option; on success it stands on the last argument used, and the
// caller's loop steps past it.
bool ReadOption(Invocation& invocation, const QStringList& arguments, qsizetype& i, QString& error)
{
    const QString option = arguments[i];
    auto value = [&]() -> std::optional<QString> {
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        return arguments[++i];
    };
    if (option == QLatin1String("--tls")) {
        // Two arguments must follow. For --tls CERT KEY alone, i is 0 and the size 3, so 2 >= 3
        // fails and both are taken; without KEY the size is 2 and the error is set.
        if (i + 2 >= arguments.size()) {
            error = QStringLiteral("--tls needs a certificate and a key");
            return false;
        }
        invocation.config.certificatePath = arguments[++i];
        invocation.config.keyPath = arguments[++i];
        return true;
    }
    // The value is taken before the name is checked, so an unknown option at the very end is
    // reported as lacking a value.
    const std::optional<QString> given = value();
    if (!given)
        return false;
    // The file was loaded before the options were read; here its name only has to be stepped over.
    if (option == QLatin1String("--config"))
        return true;
    // These three belong to the invocation. Other names lose their two dashes and go to
    // ApplySetting, so --tls-port arrives there as "tls-port".
    if (option == QLatin1String("--format"))
        invocation.format = *given;
    else if (option == QLatin1String("--since"))
        invocation.since = *given;
    else if (option == QLatin1String("--product"))
        invocation.product = *given;
    else
        return ApplySetting(invocation.config, option.mid(2), *given, error);
    return true;
}

} // namespace

std::optional<Invocation> ParseCommandLine(const QStringList& arguments, QString& error)
{
    Invocation invocation;
    // Help and version are looked for anywhere in the list and before the configuration is read,
    // so they work even beside a wrong option or an unreadable file. Help wins if both are given.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        invocation.command = Invocation::Command::Help;
        return invocation;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        invocation.command = Invocation::Command::Version;
        return invocation;
    }
    // Under systemd the state folder is the one it made for the service.
    const QString stateDirectory = qEnvironmentVariable("STATE_DIRECTORY");
    // The variable may hold several folders separated by colons; "/var/lib/a:/var/lib/b" gives
    // "/var/lib/a". Setting it this early lets the file and --state-dir replace it.
    if (!stateDirectory.isEmpty())
        invocation.config.stateDir = stateDirectory.split(u':').first();
    const std::optional<QString> configPath = ConfigPath(arguments, error);
    if (!configPath)
        return std::nullopt;
    if (!configPath->isEmpty() && !LoadConfigFile(*configPath, invocation.config, error))
        return std::nullopt;
    qsizetype i = 0;
    // A command is recognised only in first place: in "--workers 2 stats" the last word is refused
    // as an unexpected argument. For "serve" the command keeps the value Invocation starts with.
    if (!arguments.isEmpty() && !arguments[0].startsWith(u'-')) {
        const QString command = arguments[0];
        if (command == QLatin1String("export"))
            invocation.command = Invocation::Command::Export;
        else if (command == QLatin1String("stats"))
            invocation.command = Invocation::Command::Stats;
        else if (command != QLatin1String("serve")) {
            error = QStringLiteral("unknown command '%1'").arg(command);
            return std::nullopt;
        }
        i = 1;
    }
    for (; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unexpected argument '%1'").arg(arguments[i]);
            return std::nullopt;
        }
        if (!ReadOption(invocation, arguments, i, error))
            return std::nullopt;
    }
    // The format and time are checked for export alone, after all options are read, so their order
    // does not matter.
    if (invocation.command == Invocation::Command::Export) {
        if (invocation.format != QLatin1String("csv")
            && invocation.format != QLatin1String("jsonl")) {
            error = QStringLiteral("export needs --format csv or --format jsonl");
            return std::nullopt;
        }
        if (!invocation.since.isEmpty()) {
            // NormaliseTime answers an unreadable time with an empty string. The normalised form
            // replaces what the user typed, while the message quotes the original.
            const QString since = NormaliseTime(invocation.since);
            if (since.isEmpty()) {
                error = QStringLiteral("--since needs an ISO 8601 date or time, not '%1'")
                            .arg(invocation.since);
                return std::nullopt;
            }
            invocation.since = since;
        }
    }
    return invocation;
}

const char* Usage()
{
    // The defaults named here are plain text, not taken from the configuration, so a changed
    // default or option has to be changed here too.
    return "usage: brevant-service [serve] [options]\n"
           "       brevant-service export --format csv|jsonl [--since TIME] [--product CODE] "
           "[options]\n"
           "       brevant-service stats [options]\n"
           "options:\n"
           "  --config FILE            configuration file (default "
           "/etc/brevant-service/brevant-service.conf)\n"
           "  --tls CERT KEY           certificate chain and private key of the TLS listener\n"
           "  --listen ADDRESS         address of every listener (default 127.0.0.1)\n"
           "  --tls-port N|off         TLS port (default 7443)\n"
           "  --tcp-port N|off         plain TCP port for modem bridges (default 7400)\n"
           "  --status-port N|off      health check and metrics over HTTP (default off)\n"
           "  --database ADDRESS       sqlite:///path or postgresql://user@host:port/name\n"
           "  --state-dir DIR          where the default SQLite file lives\n"
           "  --workers N              event-loop threads (default 2)\n"
           "  --writers N              database writers (default 1 on SQLite, 4 on PostgreSQL)\n"
           "  --start-delay T --silence T --idle-timeout T --exchange-timeout T\n"
           "  --duplicate-window T --resend-limit N --per-address-limit N\n"
           "times: 500ms, 30s, 5m, 24h or seconds; see brevant-service(8) and "
           "brevant-service.conf(5)\n";
}

} // namespace service

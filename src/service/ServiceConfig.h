#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace service {

/// One rule section of the configuration: the reply lines for one product code, or for any
/// product when code is empty.
struct ReplyRuleText {
    QString product;
    QStringList lines;
};

/// Everything the service is told, from its configuration file and then its command line.
/// Times are in milliseconds.
struct ServiceConfig {
    /// Loopback unless the vendor says otherwise.
    QString listenAddress = QStringLiteral("127.0.0.1");
    /// -1 switches a listener off; 0 takes any free port.
    int tlsPort = 7443;
    int tcpPort = 7400;
    QString certificatePath;
    QString keyPath;
    /// Empty: an SQLite file in the state folder; else sqlite:///path or postgresql://...
    QString database;
    QString stateDir = QStringLiteral("/var/lib/brevant-service");
    int workers = 2;
    /// Writer threads, each with its own database connection; 0 for one on SQLite (a single
    /// writer at a time) and four on PostgreSQL.
    int writers = 0;
    /// Before the start packet; a wizard drains its line for half a second after it connects.
    int startDelayMs = 1000;
    /// Silence after which the service asks again or offers its reply again.
    int silenceMs = 5000;
    /// A connection that sends nothing for this long is dropped.
    int idleMs = 30000;
    /// A whole exchange, however slowly its bytes come, ends by then.
    int exchangeMs = 120000;
    int resendLimit = 3;
    /// Open connections from one address; 0 for no limit.
    int perAddressLimit = 0;
    /// A retry of the same registration within this window gets the first one's number.
    qint64 duplicateWindowMs = 24LL * 3600 * 1000;
    /// Bytes one connection may send in all.
    qint64 maxConnectionBytes = 1 << 20;
    /// Loopback port of the health check and metrics; -1 for none.
    int statusPort = -1;
    QList<ReplyRuleText> replies;
};

/// Reads the INI configuration file into config. False, with the file's line and the reason in
/// error, when a line is wrong.
[[nodiscard]] bool LoadConfigFile(const QString& path, ServiceConfig& config, QString& error);

/// A duration such as "500ms", "30s", "5m", "24h", or a bare number of seconds.
[[nodiscard]] std::optional<qint64> ParseDuration(const QString& text);

/// Applies one setting by its name, as the file and the command line both name them.
[[nodiscard]] bool ApplySetting(
    ServiceConfig& config, const QString& key, const QString& value, QString& error);

} // namespace service

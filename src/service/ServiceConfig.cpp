#include "service/ServiceConfig.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>

namespace service {

namespace {

std::optional<int> Port(const QString& value)
{
    if (value == QLatin1String("off"))
        return -1;
    bool ok = false;
    const int port = value.toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

bool Number(const QString& value, int minimum, int& out)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < minimum)
        return false;
    out = number;
    return true;
}

bool Duration(const QString& value, int& out)
{
    const std::optional<qint64> ms = ParseDuration(value);
    if (!ms || *ms > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(*ms);
    return true;
}

} // namespace

std::optional<qint64> ParseDuration(const QString& text)
{
    static const QRegularExpression kForm(QStringLiteral("^(\\d{1,9})(ms|s|m|h)?$"));
    const QRegularExpressionMatch match = kForm.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 count = match.captured(1).toLongLong();
    const QString unit = match.captured(2);
    if (unit == QLatin1String("ms"))
        return count;
    if (unit == QLatin1String("m"))
        return count * 60 * 1000;
    if (unit == QLatin1String("h"))
        return count * 3600 * 1000;
    return count * 1000;
}

bool ApplySetting(ServiceConfig& config, const QString& key, const QString& value, QString& error)
{
    bool ok = true;
    if (key == QLatin1String("listen")) {
        config.listenAddress = value;
    } else if (key == QLatin1String("tls-port") || key == QLatin1String("tcp-port")
        || key == QLatin1String("status-port")) {
        const std::optional<int> port = Port(value);
        ok = port.has_value();
        int& target = key == QLatin1String("tls-port")
            ? config.tlsPort
            : (key == QLatin1String("tcp-port") ? config.tcpPort : config.statusPort);
        target = port.value_or(target);
    } else if (key == QLatin1String("certificate")) {
        config.certificatePath = value;
    } else if (key == QLatin1String("key")) {
        config.keyPath = value;
    } else if (key == QLatin1String("database")) {
        config.database = value;
    } else if (key == QLatin1String("state-dir")) {
        config.stateDir = value;
    } else if (key == QLatin1String("workers")) {
        ok = Number(value, 1, config.workers) && config.workers <= 64;
    } else if (key == QLatin1String("writers")) {
        ok = Number(value, 1, config.writers) && config.writers <= 32;
    } else if (key == QLatin1String("resend-limit")) {
        ok = Number(value, 0, config.resendLimit);
    } else if (key == QLatin1String("per-address-limit")) {
        ok = Number(value, 0, config.perAddressLimit);
    } else if (key == QLatin1String("start-delay")) {
        ok = Duration(value, config.startDelayMs);
    } else if (key == QLatin1String("silence")) {
        ok = Duration(value, config.silenceMs) && config.silenceMs > 0;
    } else if (key == QLatin1String("idle-timeout")) {
        ok = Duration(value, config.idleMs) && config.idleMs > 0;
    } else if (key == QLatin1String("exchange-timeout")) {
        ok = Duration(value, config.exchangeMs) && config.exchangeMs > 0;
    } else if (key == QLatin1String("duplicate-window")) {
        const std::optional<qint64> ms = ParseDuration(value);
        ok = ms.has_value();
        config.duplicateWindowMs = ms.value_or(config.duplicateWindowMs);
    } else {
        error = QStringLiteral("unknown setting '%1'").arg(key);
        return false;
    }
    if (!ok)
        error = QStringLiteral("bad value for %1: '%2'").arg(key, value);
    return ok;
}

bool LoadConfigFile(const QString& path, ServiceConfig& config, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    static const QRegularExpression kReplySection(QStringLiteral("^\\[reply(?:\\s+(\\S+))?\\]$"));
    enum class Section { Service, Reply } section = Section::Service;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        auto fail = [&](const QString& reason) {
            error = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(reason);
            return false;
        };
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const QRegularExpressionMatch reply = kReplySection.match(line);
            if (line == QLatin1String("[service]")) {
                section = Section::Service;
            } else if (reply.hasMatch()) {
                section = Section::Reply;
                config.replies.append({ reply.captured(1), {} });
            } else {
                return fail(QStringLiteral("unknown section %1").arg(line));
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            return fail(QStringLiteral("expected key = value"));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (section == Section::Reply) {
            if (key != QLatin1String("command"))
                return fail(QStringLiteral("a reply section holds only command lines"));
            config.replies.last().lines.append(value);
        } else {
            QString reason;
            if (!ApplySetting(config, key, value, reason))
                return fail(reason);
        }
    }
    return true;
}

} // namespace service

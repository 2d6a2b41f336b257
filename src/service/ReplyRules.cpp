#include "service/ReplyRules.h"

#include "platform/Ansi.h"
#include "protocol/ReceivedRegistration.h"
#include "protocol/ReplyWriter.h"

#include <QRegularExpression>

namespace service {

namespace {

const QRegularExpression& PlaceholderForm()
{
    static const QRegularExpression kForm(
        QStringLiteral("\\{(number|date|kind|product|header:[^}]{4}|field:[^}]{4})\\}"));
    return kForm;
}

std::string Lookup(const ReceivedRegistration::Entries& entries, const std::string& tag)
{
    for (const auto& [entryTag, value] : entries) {
        if (entryTag == tag)
            return value;
    }
    return {};
}

} // namespace

ReplyRules::ReplyRules()
{
    m_default.push_back({ QStringLiteral("SETF"), kNumberTag, QStringLiteral("{number}") });
}

bool ReplyRules::Parse(const QString& line, Command& command, QString& error)
{
    const qsizetype space = line.indexOf(u' ');
    command.word = line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    const bool tagged = command.word == QLatin1String("SETF")
        || command.word == QLatin1String("HIDF") || command.word == QLatin1String("SHOF");
    if (tagged) {
        const QString tag = rest.left(4);
        if (tag.size() != 4 || !platform::FitsAnsi(tag) || (rest.size() > 4 && rest[4] != u' ')) {
            error = QStringLiteral("%1 needs a four-character tag: %2").arg(command.word, line);
            return false;
        }
        command.tag = platform::ToAnsi(tag);
        command.text = rest.mid(5);
    } else if (command.word == QLatin1String("TCMD")) {
        command.text = QString(rest).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    } else if (command.word != QLatin1String("NSCR") && command.word != QLatin1String("PSCR")) {
        error = QStringLiteral("unknown command '%1'").arg(command.word);
        return false;
    }
    if (!platform::FitsAnsi(command.text) || command.text.contains(QChar(0))) {
        error = QStringLiteral("not in code page 1252: %1").arg(line);
        return false;
    }
    // Script text runs in the wizard: what a client sent must never become part of it.
    if (command.word == QLatin1String("TCMD")) {
        QRegularExpressionMatchIterator it = PlaceholderForm().globalMatch(command.text);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (name != QLatin1String("number") && name != QLatin1String("date")) {
                error = QStringLiteral("TCMD may only use {number} and {date}: %1").arg(line);
                return false;
            }
        }
    }
    return true;
}

bool ReplyRules::Load(const QList<ReplyRuleText>& rules, QString& error)
{
    for (const ReplyRuleText& rule : rules) {
        Commands commands;
        for (const QString& line : rule.lines) {
            Command command;
            if (!Parse(line, command, error))
                return false;
            commands.push_back(command);
        }
        if (rule.product.isEmpty())
            m_default = commands;
        else
            m_byProduct.insert(rule.product, commands);
    }
    return true;
}

std::vector<std::uint8_t> ReplyRules::Build(const ReceivedRegistration& registration,
    const QString& product, qint64 number, const QString& date) const
{
    const auto found = m_byProduct.constFind(product);
    const Commands& commands = found != m_byProduct.constEnd() ? *found : m_default;
    std::vector<std::uint8_t> out;
    for (const Command& command : commands) {
        // Placeholders are filled with the record's own bytes, so nothing is re-encoded.
        std::string text;
        qsizetype at = 0;
        QRegularExpressionMatchIterator it = PlaceholderForm().globalMatch(command.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            text += platform::ToAnsi(command.text.mid(at, match.capturedStart() - at));
            const QString name = match.captured(1);
            if (name == QLatin1String("number"))
                text += std::to_string(number);
            else if (name == QLatin1String("date"))
                text += date.toStdString();
            else if (name == QLatin1String("kind"))
                text += registration.kind;
            else if (name == QLatin1String("product"))
                text += platform::ToAnsi(product);
            else if (name.startsWith(QLatin1String("header:")))
                text += Lookup(registration.headers, platform::ToAnsi(name.mid(7)));
            else
                text += Lookup(registration.fields, platform::ToAnsi(name.mid(6)));
            at = match.capturedEnd();
        }
        text += platform::ToAnsi(command.text.mid(at));
        // Tags and script text were checked when the rules were loaded.
        if (command.word == QLatin1String("SETF")) {
            text.resize(std::min(text.size(), reply::kMaxValue));
            (void)reply::AppendSetField(out, command.tag, text);
        } else if (command.word == QLatin1String("HIDF") || command.word == QLatin1String("SHOF")) {
            (void)reply::AppendShowField(out, command.tag, command.word == QLatin1String("SHOF"));
        } else if (command.word == QLatin1String("TCMD")) {
            (void)reply::AppendScriptText(out, text);
        } else {
            reply::AppendPageStep(out, command.word == QLatin1String("NSCR"));
        }
    }
    return out;
}

} // namespace service

#pragma once

#include "service/ServiceConfig.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct ReceivedRegistration;

namespace service {

/// The server commands each product's reply carries, with placeholders filled in per
/// registration: {number}, {date}, {kind}, {product}, {header:TAG} and {field:TAG}.
class ReplyRules {
public:
    /// The tag of the thank-you page's registration number in the shipped scripts.
    static constexpr const char* kNumberTag = "RGNO";

    /// Without rules of the vendor's: the number goes to the thank-you page.
    ReplyRules();

    /// Checks and keeps the configured rules. False, with the reason, for a rule that is wrong.
    [[nodiscard]] bool Load(const QList<ReplyRuleText>& rules, QString& error);

    /// The reply's command records for a stored registration.
    std::vector<std::uint8_t> Build(const ReceivedRegistration& registration,
        const QString& product, qint64 number, const QString& date) const;

private:
    struct Command {
        QString word;
        std::string tag;
        QString text;
    };
    using Commands = std::vector<Command>;

    [[nodiscard]] static bool Parse(const QString& line, Command& command, QString& error);

    Commands m_default;
    QMap<QString, Commands> m_byProduct;
};

} // namespace service

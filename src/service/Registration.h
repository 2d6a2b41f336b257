#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace service {

/// One registration ready to be stored: what came over the line and where from.
struct IncomingRegistration {
    QString transport;
    QString peer;
    QString kind;
    QString product;
    /// JSON arrays of [tag, value] pairs, in the order sent, in UTF-8.
    QString headersJson;
    QString fieldsJson;
    QByteArray raw;
    /// Identifies a retry: the hash of the headers and fields as sent.
    QString digest;
    /// Tags whose values hold bytes the code page leaves unassigned.
    QStringList oddTags;
};

/// Builds the stored form of the payloads of one exchange. False, with the reason, when they
/// are not one whole registration (a kind other than Register or Order, a list cut short).
[[nodiscard]] bool MakeIncoming(const std::vector<std::vector<std::uint8_t>>& payloads,
    const QString& transport, const QString& peer, IncomingRegistration& out, QString& error);

/// The result of storing one registration.
struct StoreResult {
    bool ok = false;
    qint64 number = 0;
    bool duplicate = false;
    QString received;
};

} // namespace service

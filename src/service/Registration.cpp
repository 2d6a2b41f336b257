/*
 * Turns the payloads of one exchange into the record the store keeps: decoded texts, tag lists as
 * JSON, the raw bytes, and a digest by which a retry is recognised. MakeIncoming checks the
 * payloads first and writes to its output only once they pass; Json then renders both lists and
 * gathers the odd tags on the way.
 */
#include "service/Registration.h"

#include "platform/Ansi.h"
#include "protocol/ReceivedRegistration.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace service {

namespace {

// Bytes that code page 1252 leaves unassigned; they are kept as the C1 controls of the same
// value, as Windows does, and the registration is stored whole.
bool HasUnassigned(const std::string& value)
{
    for (unsigned char byte : value) {
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
            return true;
    }
    return false;
}

// Pairs rather than an object, so the order and repeated tags survive. Appends to oddTags without
// clearing it, so the headers and the fields add to one list.
QString Json(const ReceivedRegistration::Entries& entries, QStringList& oddTags)
{
    QJsonArray list;
    for (const auto& [tag, value] : entries) {
        const QString shownTag = platform::FromAnsi(tag);
        if (HasUnassigned(value) || HasUnassigned(tag))
            oddTags.append(shownTag);
        list.append(QJsonArray { shownTag, platform::FromAnsi(value) });
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace

bool MakeIncoming(const std::vector<std::vector<std::uint8_t>>& payloads, const QString& transport,
    const QString& peer, IncomingRegistration& out, QString& error)
{
    const ReceivedRegistration registration = DecodeRegistration(payloads);
    if (payloads.size() != 3 || !registration.whole) {
        error = QStringLiteral("not a whole registration");
        return false;
    }
    if (registration.kind != "Register" && registration.kind != "Order") {
        error = QStringLiteral("unknown kind");
        return false;
    }
    out.transport = transport;
    out.peer = peer;
    out.kind = QString::fromLatin1(registration.kind.c_str());
    // When PROD is repeated, the last one wins; without one, out.product keeps what it held.
    for (const auto& [tag, value] : registration.headers) {
        if (tag == "PROD")
            out.product = platform::FromAnsi(value);
    }
    out.headersJson = Json(registration.headers, out.oddTags);
    out.fieldsJson = Json(registration.fields, out.oddTags);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    out.raw.clear();
    for (const std::vector<std::uint8_t>& payload : payloads) {
        const QByteArrayView bytes(payload.data(), static_cast<qsizetype>(payload.size()));
        out.raw.append(bytes);
    }
    // A retry is the same headers and fields; the kind record is not part of the test.
    for (std::size_t i = 1; i < payloads.size(); ++i) {
        // The length goes first, high byte first (258 gives 0, 0, 1, 2), so moving bytes from the
        // headers to the fields changes the digest even when the joined bytes stay equal.
        const std::uint32_t size = static_cast<std::uint32_t>(payloads[i].size());
        const char length[4] = { char(size >> 24), char(size >> 16), char(size >> 8), char(size) };
        hash.addData(QByteArrayView(length, 4));
        hash.addData(
            QByteArrayView(payloads[i].data(), static_cast<qsizetype>(payloads[i].size())));
    }
    out.digest = QString::fromLatin1(hash.result().toHex());
    return true;
}

} // namespace service

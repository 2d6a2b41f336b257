#include "brevant-load/LoadClient.h"

#include "protocol/Packet.h"
#include "protocol/ServerExchange.h"

#include <QFile>
#include <QHostAddress>
#include <QSslSocket>

#include <algorithm>

namespace load {

namespace {

constexpr int kMaxSends = 6;

void AppendRecord(Bytes& out, const std::string& tag, const std::string& value)
{
    out.insert(out.end(), tag.begin(), tag.end());
    out.push_back(':');
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
}

void AppendEnd(Bytes& out)
{
    for (char byte : { 'Z', 'Z', 'Z', 'Z', ':', ':', '\0', '\0' })
        out.push_back(byte);
}

} // namespace

std::vector<Bytes> RegistrationPayloads(const QString& product, qint64 serial, const QString& kind)
{
    Bytes type;
    AppendRecord(type, "TYPE", kind.toStdString());
    Bytes headers;
    AppendRecord(headers, "MFGR", "VRMT");
    AppendRecord(headers, "PROD", product.toStdString());
    AppendRecord(headers, "VERS", "0550");
    AppendEnd(headers);
    Bytes fields;
    AppendRecord(fields, "FNAM", "Ann");
    AppendRecord(fields, "LNAM", "Load " + std::to_string(serial));
    AppendRecord(fields, "CITY", "Seattle");
    AppendRecord(fields, "EMAL", "ann" + std::to_string(serial) + "@example.com");
    AppendEnd(fields);
    return { type, headers, fields };
}

qint64 NumberInReply(const Bytes& payload)
{
    std::size_t at = 0;
    while (at + 8 <= payload.size()) {
        const std::string word(payload.begin() + at, payload.begin() + at + 4);
        const std::uint32_t n = (std::uint32_t(payload[at + 4]) << 24)
            | (std::uint32_t(payload[at + 5]) << 16) | (std::uint32_t(payload[at + 6]) << 8)
            | std::uint32_t(payload[at + 7]);
        if (at + 8 + n > payload.size())
            break;
        if (word == "SETF" && n >= 5
            && std::string(payload.begin() + at + 8, payload.begin() + at + 12) == "RGNO") {
            const std::size_t length = std::min<std::size_t>(payload[at + 12], n - 5);
            const std::string digits(payload.begin() + at + 13, payload.begin() + at + 13 + length);
            return QString::fromStdString(digits).toLongLong();
        }
        at += 8 + n;
    }
    return 0;
}

LoadClient::LoadClient(const Target& target, std::vector<Bytes> payloads, QObject* parent)
    : QObject(parent)
    , m_target(target)
    , m_payloads(std::move(payloads))
{
}

LoadClient::~LoadClient() = default;

void LoadClient::Begin()
{
    if (m_target.tls) {
        auto* secure = new QSslSocket(this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        if (!m_target.caPath.isEmpty())
            tls.setCaCertificates(QSslCertificate::fromPath(m_target.caPath));
        secure->setSslConfiguration(tls);
        connect(secure, &QSslSocket::encrypted, this, &LoadClient::Connected);
        connect(secure, &QSslSocket::sslErrors, this,
            [this](const QList<QSslError>& errors) { End(false, errors.value(0).errorString()); });
        m_socket = secure;
        connect(m_socket, &QTcpSocket::readyRead, this, &LoadClient::ReadSome);
        connect(m_socket, &QTcpSocket::disconnected, this,
            [this] { End(false, QStringLiteral("closed by the service")); });
        if (!m_target.source.isEmpty())
            secure->bind(QHostAddress(m_target.source));
        secure->connectToHostEncrypted(m_target.host, m_target.port);
        return;
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &LoadClient::Connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &LoadClient::ReadSome);
    connect(m_socket, &QTcpSocket::disconnected, this,
        [this] { End(false, QStringLiteral("closed by the service")); });
    connect(m_socket, &QTcpSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError) { End(false, m_socket->errorString()); });
    if (!m_target.source.isEmpty())
        m_socket->bind(QHostAddress(m_target.source));
    m_socket->connectToHost(m_target.host, m_target.port);
}

void LoadClient::Connected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_state = State::AwaitStart;
    if (m_vanishAfterReading == 0 || m_vanishAfter == 0)
        End(false, QStringLiteral("vanished"));
}

void LoadClient::ReadSome()
{
    while (m_state != State::Done && m_socket->bytesAvailable() > 0) {
        char buffer[4096];
        qint64 room = qint64(sizeof buffer);
        if (m_vanishAfterReading >= 0)
            room = std::min(room, m_vanishAfterReading - m_read);
        const qint64 count = m_socket->read(buffer, room);
        if (count <= 0)
            return;
        m_read += count;
        m_reader.Append(reinterpret_cast<const std::uint8_t*>(buffer), std::size_t(count));
        while (m_state != State::Done) {
            const std::optional<Bytes> frame = m_reader.Next();
            if (!frame)
                break;
            Frame(*frame);
        }
        if (m_vanishAfterReading >= 0 && m_read >= m_vanishAfterReading) {
            m_socket->flush();
            End(false, QStringLiteral("vanished"));
        }
    }
    // A wizard answers as soon as it has read: what this read made goes out now, not on the
    // loop's next pass.
    if (m_state != State::Done)
        m_socket->flush();
}

void LoadClient::Frame(const Bytes& frame)
{
    if (!ServerExchange::FrameIsValid(frame))
        return;
    const char type = static_cast<char>(frame[Packet::kTypeOffset]);
    switch (m_state) {
    case State::AwaitStart:
        if (type == Packet::kNak && frame.size() == 10)
            SendData();
        return;
    case State::AwaitAck:
        if (type == Packet::kNak) {
            if (++m_sends >= kMaxSends)
                End(false, QStringLiteral("refused six times"));
            else
                SendData();
            return;
        }
        if (type != Packet::kAck)
            return;
        ++m_next;
        m_sends = 0;
        if (m_next == m_payloads.size()) {
            m_state = State::AwaitReply;
            return;
        }
        SendData();
        return;
    case State::AwaitReply:
        if (type != Packet::kData)
            return;
        m_outcome.latencyMicros = m_sinceLast.nsecsElapsed() / 1000;
        m_outcome.replyPayload.assign(frame.begin() + Packet::kHeaderSize, frame.end() - 2);
        m_outcome.number = NumberInReply(m_outcome.replyPayload);
        Write(ServerExchange::MakeFrame(Packet::kAck, {}, 2));
        m_socket->flush();
        End(true, {});
        return;
    case State::Connecting:
    case State::Done:
        return;
    }
}

void LoadClient::SendData()
{
    m_state = State::AwaitAck;
    const Bytes& payload = m_payloads[m_next];
    const bool last = m_next + 1 == m_payloads.size();
    if (last)
        m_outcome.lastDataSentAtRead = m_read;
    Write(ServerExchange::MakeFrame(Packet::kData, payload,
        static_cast<std::uint32_t>(payload.size() + 2), static_cast<std::uint8_t>(m_next + 1)));
    if (last) {
        m_outcome.lastDataEndWritten = m_written;
        m_sinceLast.start();
    }
}

void LoadClient::Write(const Bytes& bytes)
{
    qint64 count = static_cast<qint64>(bytes.size());
    if (m_vanishAfter >= 0 && m_written + count > m_vanishAfter)
        count = m_vanishAfter - m_written;
    m_socket->write(reinterpret_cast<const char*>(bytes.data()), count);
    m_written += count;
    if (m_vanishAfter >= 0 && m_written >= m_vanishAfter) {
        m_socket->flush();
        End(false, QStringLiteral("vanished"));
    }
}

void LoadClient::End(bool ok, const QString& error)
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_outcome.ok = ok;
    m_outcome.bytesWritten = m_written;
    m_outcome.bytesRead = m_read;
    m_outcome.error = error;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->disconnectFromHost();
    }
    emit Finished(m_outcome);
}

} // namespace load

#pragma once

#include "protocol/FrameReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <cstdint>
#include <vector>

class QTcpSocket;

namespace load {

using Bytes = std::vector<std::uint8_t>;

/// Where and how the clients connect.
struct Target {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    bool tls = false;
    /// Trusted for the TLS listener's certificate; the system's store when empty.
    QString caPath;
    /// The client's own address, as another machine; any when empty.
    QString source;
};

/// The three data payloads of one registration, as the wizard sends them, with fields that
/// make each registration its own unless the same serial is given twice.
std::vector<Bytes> RegistrationPayloads(
    const QString& product, qint64 serial, const QString& kind = QStringLiteral("Register"));

/// One wizard's side of one exchange, without blocking: it waits for the start packet, sends
/// each data packet until acknowledged, takes the reply and acknowledges it. Ends with the
/// registration number the reply set, or with a failure.
class LoadClient : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool ok = false;
        /// From the reply's "SETF RGNO"; 0 when it carried none.
        qint64 number = 0;
        /// From the last data packet sent to the reply received.
        qint64 latencyMicros = 0;
        QString error;
        Bytes replyPayload;
        qint64 bytesWritten = 0;
        qint64 bytesRead = 0;
        /// Where the last data packet ended in what was written, and how much had been read
        /// when it went: a client that stops short of either sent no whole registration.
        qint64 lastDataEndWritten = -1;
        qint64 lastDataSentAtRead = -1;
    };

    LoadClient(const Target& target, std::vector<Bytes> payloads, QObject* parent = nullptr);
    ~LoadClient() override;

    void Begin();
    /// Stops after this many bytes have been written in all, as a client that vanishes.
    void SetVanishAfter(qint64 bytes) { m_vanishAfter = bytes; }
    /// Stops once it has taken in and acted on this many bytes from the service.
    void SetVanishAfterReading(qint64 bytes) { m_vanishAfterReading = bytes; }

signals:
    void Finished(const LoadClient::Outcome& outcome);

private:
    void Connected();
    void ReadSome();
    void Frame(const Bytes& frame);
    void SendData();
    void Write(const Bytes& bytes);
    void End(bool ok, const QString& error);

    Target m_target;
    std::vector<Bytes> m_payloads;
    QTcpSocket* m_socket = nullptr;
    FrameReader m_reader;
    enum class State {
        Connecting,
        AwaitStart,
        AwaitAck,
        AwaitReply,
        Done
    } m_state
        = State::Connecting;
    std::size_t m_next = 0;
    int m_sends = 0;
    qint64 m_written = 0;
    qint64 m_vanishAfter = -1;
    qint64 m_read = 0;
    qint64 m_vanishAfterReading = -1;
    QElapsedTimer m_sinceLast;
    Outcome m_outcome;
};

/// The registration number a reply's SETF of the number tag carries, or 0.
[[nodiscard]] qint64 NumberInReply(const Bytes& payload);

} // namespace load

Q_DECLARE_METATYPE(load::LoadClient::Outcome)

#pragma once

#include "comms/CommDevice.h"
#include "comms/TlsLink.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSslCertificate;

/// The CommDevice of the internet line: a TLS connection to the registration server, through
/// the system's proxy when one is set. The packet exchange runs over it as over a modem. The
/// device name is the server's address, "host:port".
class TlsDevice : public CommDevice {
public:
    using Failure = TlsLink::Failure;
    using Distrust = TlsLink::Distrust;

    struct Address {
        std::string host;
        std::uint16_t port = 0;
    };
    /// "host:port" or "[v6 address]:port"; nothing when either part is missing or bad.
    [[nodiscard]] static std::optional<Address> ParseAddress(std::string_view text);
    /// The pin of a certificate: the SHA-256 of its SubjectPublicKeyInfo, in base64. With the
    /// network module's code (comms_tls), as it needs Qt Network.
    static std::string PinOf(const QSslCertificate& certificate);

    /// Connecting, the proxy and the handshake together may take this long.
    static constexpr int kConnectLimitTenths = 150;
    /// A write the line does not take within this long has lost the line.
    static constexpr int kWriteLimitTenths = 100;
    /// A read loop that keeps finding bytes still lets the user interface run this often.
    static constexpr int kPumpIntervalMs = 50;

    explicit TlsDevice(std::string_view address);
    ~TlsDevice() override;

    /// The server's key must have this pin (base64 or hex, "sha256//" allowed in front); it
    /// then stands in for the trust store and the host name. Empty removes it. A pin that is
    /// not a SHA-256 matches no key.
    void SetPin(std::string_view pin);
    /// Trusted besides the system's store, such as the vendor's own authority. With the
    /// network module's code (comms_tls), as it needs Qt Network.
    void AddCaCertificates(const QList<QSslCertificate>& certificates);
    /// A file of PEM certificates, trusted in the same way; read as the connection is made.
    void AddCaFile(const QString& path) { m_extraCaFiles << path; }

    /// Connects, through the proxy, and makes the secure session; 0, kLineError (the reason
    /// in LastFailure) or kCancelled.
    [[nodiscard]] int Open() override;
    /// Drops the connection, if any, and clears the cancel flag; 0.
    int Close() override;
    [[nodiscard]] int SendPtr(const std::uint8_t* bytes, int count) override;
    [[nodiscard]] int ReadAvailable(std::uint8_t* buffer, int maximum, int& count) override;
    [[nodiscard]] int BytesWaiting() override;
    /// Clears the cancel flag; 0.
    [[nodiscard]] int Reset(int options) override;
    /// Sleeps on the socket, so that a byte ends the wait at once.
    void AwaitInput(int tenths) override;

    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] Failure LastFailure() const { return m_failure; }
    Distrust LastDistrust() const { return m_distrust; }
    /// The socket's own words for the last failure, for the log.
    const std::string& FailureDetail() const { return m_detail; }
    /// The facts of the secure session for the diagnostic file: protocol, cipher, the
    /// server's certificate subject and its SHA-256 fingerprint. Empty while closed.
    std::vector<std::string> SessionFacts() const;

private:
    [[nodiscard]] int Fail(Failure failure, std::string detail);
    int LineFailed();
    void Pump();

    std::unique_ptr<TlsLink> m_link;
    QByteArray m_extraCasPem;
    QStringList m_extraCaFiles;
    QByteArray m_pin;
    bool m_pinSet = false;
    Failure m_failure = Failure::kNone;
    Distrust m_distrust = Distrust::kNone;
    std::string m_detail;
    std::int64_t m_lastPump = 0;
};

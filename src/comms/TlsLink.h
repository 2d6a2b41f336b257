#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The secure socket under TlsDevice. Qt Network lives behind it, in the network module, so
/// that the wizard maps that library only once the internet method is used.
class TlsLink {
public:
    /// Why the last connection could not be made, or ended.
    enum class Failure {
        kNone,
        kNoNetwork,
        kHostNotFound,
        kRefused,
        kTimedOut,
        kProxyRefused,
        kUntrusted,
        kHandshakeFailed,
        kLost,
        kCancelled,
        // The network module could not be loaded.
        kUnavailable,
    };
    /// Why the server's certificate was not trusted.
    enum class Distrust { kNone, kExpired, kWrongHost, kSelfSigned, kPinMismatch, kUnknownIssuer };

    struct Setup {
        QString host;
        std::uint16_t port = 0;
        /// The SHA-256 the server's key must have; it then stands in for the trust store and
        /// the host name. Empty with pinSet matches no key.
        QByteArray pin;
        bool pinSet = false;
        /// Trusted besides the system's store: PEM certificates, and files of them.
        QByteArray extraCasPem;
        QStringList extraCaFiles;
    };
    /// Where the connection stands: secure, failed (failure is not kNone) or still on its way.
    struct State {
        bool secure = false;
        Failure failure = Failure::kNone;
        Distrust distrust = Distrust::kNone;
        std::string detail;
    };

    virtual ~TlsLink() = default;

    /// Starts connecting, through the system's proxy when one is set, and the handshake;
    /// returns what the diagnostic log should hear of it.
    [[nodiscard]] virtual std::vector<std::string> Start(const Setup& setup) = 0;
    [[nodiscard]] virtual State Poll() = 0;
    /// Runs the socket's own events (no user input) until it moves or ms have passed.
    virtual void WaitStep(int ms) = 0;
    /// Secure and connected.
    [[nodiscard]] virtual bool IsOpen() const = 0;
    [[nodiscard]] virtual bool Connected() const = 0;
    /// Protocol, cipher, the server's certificate subject and its SHA-256 fingerprint.
    [[nodiscard]] virtual std::vector<std::string> SessionFacts() const = 0;
    /// Queues the bytes; false when the socket refused them.
    [[nodiscard]] virtual bool Write(const std::uint8_t* bytes, int count) = 0;
    [[nodiscard]] virtual std::int64_t BytesToWrite() const = 0;
    virtual void WaitForBytesWritten(int ms) = 0;
    [[nodiscard]] virtual std::int64_t BytesAvailable() const = 0;
    /// Up to maximum bytes that have arrived; -1 on a failed read.
    [[nodiscard]] virtual std::int64_t Read(std::uint8_t* buffer, std::int64_t maximum) = 0;
    virtual void WaitForReadyRead(int ms) = 0;
    /// The socket's own words for its last error.
    [[nodiscard]] virtual std::string ErrorString() const = 0;
};

/// Makes the links (Service<TlsLinks>): the network module's, loaded the first time one is
/// asked for, or the same code linked into a test.
class TlsLinks {
public:
    virtual ~TlsLinks() = default;
    /// Null when there is no network module; Problem() then says why.
    [[nodiscard]] virtual std::unique_ptr<TlsLink> Make() = 0;
    [[nodiscard]] virtual std::string Problem() const { return {}; }
    static TlsLinks& Real();
};

#pragma once

#include "comms/TlsDevice.h"

#include <string>
#include <string_view>

class FieldList;
class Packet;
class SessionProgress;
class SessionWindow;

/// One registration over the internet: a TLS connection to the vendor's server, the same
/// packet exchange as by modem, and the commands of the server's reply carried out on the
/// window.
class InternetSession {
public:
    /// Settings, vendor value or profile key: the server as "host:port", and the optional
    /// pin of its key (SHA-256 of the SubjectPublicKeyInfo).
    static constexpr std::string_view kServerSetting = "Internet/Server";
    static constexpr std::string_view kPinSetting = "Internet/Pin";
    /// An optional file of PEM certificates trusted besides the system's store.
    static constexpr std::string_view kCaFileSetting = "Internet/CaFile";
    /// Each status line stays up at least this long, in tenths of a second.
    static constexpr int kStatusMinTenths = 3;
    /// A failure's message stays up this long before the progress dialog closes.
    static constexpr int kFailureTenths = 30;

    /// True when the vendor has named a server, so the method can be offered.
    [[nodiscard]] static bool IsConfigured();
    /// The status line of a failure, in the window's language.
    static std::string FailureText(TlsDevice::Failure failure, TlsDevice::Distrust distrust);

    InternetSession(SessionWindow& window, FieldList& fields);

    void SetProductPacket(Packet* packet) { m_productPacket = packet; }
    void SetExchangeDone(bool done) { m_exchangeDone = done; }
    [[nodiscard]] bool ExchangeDone() const { return m_exchangeDone; }

    /// The whole registration; true when it went out and the reply came back.
    [[nodiscard]] bool Run();
    /// Why the last run failed; kNone after a success.
    TlsDevice::Failure LastFailure() const { return m_failure; }
    TlsDevice::Distrust LastDistrust() const { return m_distrust; }

private:
    void Configure(TlsDevice& device);
    [[nodiscard]] bool Connect(TlsDevice& device, SessionProgress& progress);
    void Abandon(TlsDevice& device, SessionProgress& progress);

    SessionWindow& m_window;
    FieldList& m_fields;
    Packet* m_productPacket = nullptr;
    bool m_exchangeDone = false;
    // Raised by the progress dialog's Cancel.
    bool m_cancelRequested = false;
    TlsDevice::Failure m_failure = TlsDevice::Failure::kNone;
    TlsDevice::Distrust m_distrust = TlsDevice::Distrust::kNone;
};

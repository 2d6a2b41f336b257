#include "comms/TlsDevice.h"

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Pause.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

using platform::Format;

namespace {

constexpr int kSha256Size = 32;

QByteArray ParsePin(std::string_view text)
{
    QByteArray pin = QByteArray(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    for (const char* prefix : { "sha256//", "sha256/" }) {
        if (pin.startsWith(prefix)) {
            pin = pin.mid(static_cast<qsizetype>(std::char_traits<char>::length(prefix)));
            break;
        }
    }
    if (pin.size() == 2 * kSha256Size) {
        const QByteArray bytes = QByteArray::fromHex(pin);
        if (bytes.size() == kSha256Size && bytes.toHex() == pin.toLower())
            return bytes;
    }
    const auto decoded
        = QByteArray::fromBase64Encoding(pin, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == kSha256Size)
        return decoded.decoded;
    return {};
}

TlsDevice::Distrust DistrustOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
        return TlsDevice::Distrust::kExpired;
    case QSslError::HostNameMismatch:
        return TlsDevice::Distrust::kWrongHost;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return TlsDevice::Distrust::kSelfSigned;
    default:
        return TlsDevice::Distrust::kUnknownIssuer;
    }
}

// When a certificate has several faults the user hears of the one that explains most.
int Rank(TlsDevice::Distrust distrust)
{
    switch (distrust) {
    case TlsDevice::Distrust::kExpired:
        return 1;
    case TlsDevice::Distrust::kSelfSigned:
        return 2;
    case TlsDevice::Distrust::kWrongHost:
        return 3;
    case TlsDevice::Distrust::kUnknownIssuer:
        return 4;
    default:
        return 5;
    }
}

// Qt reads only the lower-case names; the upper-case ones are as common.
void MirrorUpperCase(const char* lower, const char* upper)
{
    if (qEnvironmentVariableIsEmpty(lower) && !qEnvironmentVariableIsEmpty(upper))
        qputenv(lower, qgetenv(upper));
}

QNetworkProxy SystemProxyFor(const QString& host, std::uint16_t port)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    MirrorUpperCase("https_proxy", "HTTPS_PROXY");
    MirrorUpperCase("no_proxy", "NO_PROXY");
    // As the address of a request: the proxy settings are kept per scheme, and this is https.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port);
    const QNetworkProxyQuery query(url);
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::systemProxyForQuery(query)) {
        // Only a tunnel keeps the session end to end; a caching proxy would not.
        if (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy)
            return proxy;
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

std::string ProtocolName(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_2:
        return "TLS 1.2";
    case QSsl::TlsV1_3:
        return "TLS 1.3";
    default:
        return "unknown";
    }
}

} // namespace

TlsDevice::TlsDevice(std::string_view address)
    : CommDevice(address)
{
}

TlsDevice::~TlsDevice()
{
    Close();
}

std::optional<TlsDevice::Address> TlsDevice::ParseAddress(std::string_view text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size())
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string digits(text.substr(colon + 1));
    if (digits.size() > 5
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long port = std::strtol(digits.c_str(), nullptr, 10);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return Address { std::string(host), static_cast<std::uint16_t>(port) };
}

std::string TlsDevice::PinOf(const QSslCertificate& certificate)
{
    const QByteArray spki = certificate.publicKey().toDer();
    if (spki.isEmpty())
        return {};
    return QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64().toStdString();
}

TlsDevice::Failure TlsDevice::FailureOf(int socketError)
{
    switch (static_cast<QAbstractSocket::SocketError>(socketError)) {
    case QAbstractSocket::HostNotFoundError:
        return Failure::kHostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        return Failure::kRefused;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return Failure::kNoNetwork;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return Failure::kTimedOut;
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return Failure::kProxyRefused;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return Failure::kHandshakeFailed;
    default:
        return Failure::kLost;
    }
}

void TlsDevice::SetPin(std::string_view pin)
{
    m_pinSet = !pin.empty();
    m_pin = m_pinSet ? ParsePin(pin) : QByteArray();
}

void TlsDevice::AddCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_extraCas.append(certificates);
}

bool TlsDevice::IsOpen() const
{
    return m_socket && m_socket->isEncrypted()
        && m_socket->state() == QAbstractSocket::ConnectedState;
}

int TlsDevice::Fail(Failure failure, std::string detail)
{
    m_failure = failure;
    m_detail = std::move(detail);
    Log("Connection failed: " + m_detail);
    if (m_socket) {
        m_socket->disconnect();
        m_socket->abort();
        m_socket.reset();
    }
    m_cancelled = true;
    return failure == Failure::kCancelled ? kCancelled : kLineError;
}

int TlsDevice::Open()
{
    Close();
    m_failure = Failure::kNone;
    m_distrust = Distrust::kNone;
    m_detail.clear();
    const std::optional<Address> address = ParseAddress(m_deviceName);
    if (!address)
        return Fail(Failure::kHostNotFound, "bad server address " + m_deviceName);
    if (m_pinSet && m_pin.isEmpty())
        Log("The pin is not a SHA-256 in base64 or hex: no key can match it");

    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCas.isEmpty())
        configuration.addCaCertificates(m_extraCas);
    m_socket->setSslConfiguration(configuration);
    const QString host = QString::fromStdString(address->host);
    const QNetworkProxy proxy = SystemProxyFor(host, address->port);
    m_socket->setProxy(proxy);
    const bool proxied = proxy.type() != QNetworkProxy::NoProxy;
    if (proxied)
        Log(Format("Through the proxy %s:%d", proxy.hostName().toStdString().c_str(),
            static_cast<int>(proxy.port())));
    QObject::connect(m_socket.get(), &QSslSocket::sslErrors, m_socket.get(),
        [this](const QList<QSslError>& errors) { OnSslErrors(errors); });
    Log("Connecting to " + m_deviceName);
    m_socket->connectToHostEncrypted(host, address->port);

    const std::int64_t limit = platform::Pause::Length(kConnectLimitTenths * 100);
    const std::int64_t start = platform::Clock::Milliseconds();
    // Bounded by the connect limit; every step lets the user interface run.
    while (!m_socket->isEncrypted()) {
        if (m_failure == Failure::kUntrusted)
            return Fail(Failure::kUntrusted, m_detail);
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            const QAbstractSocket::SocketError error = m_socket->error();
            // A proxy that forbids the tunnel is reported as a denied access.
            const Failure failure = proxied && error == QAbstractSocket::SocketAccessError
                ? Failure::kProxyRefused
                : FailureOf(error);
            return Fail(failure,
                Format("error %d: ", static_cast<int>(error))
                    + m_socket->errorString().toStdString());
        }
        Pump();
        if (m_cancelled)
            return Fail(Failure::kCancelled, "cancelled");
        if (platform::Clock::Milliseconds() - start >= limit)
            return Fail(Failure::kTimedOut, "no secure connection within the time limit");
        WaitStep(1);
    }
    const QSslCertificate peer = m_socket->peerCertificate();
    // A valid chain raised no error to check the pin on.
    if (m_pinSet && !PinMatches(peer)) {
        m_distrust = Distrust::kPinMismatch;
        return Fail(Failure::kUntrusted, "the server's key does not match the pin");
    }
    for (const std::string& fact : SessionFacts())
        Log(fact);
    return 0;
}

void TlsDevice::OnSslErrors(const QList<QSslError>& errors)
{
    if (m_pinSet) {
        if (PinMatches(m_socket->peerCertificate())) {
            m_socket->ignoreSslErrors();
            return;
        }
        m_distrust = Distrust::kPinMismatch;
        m_failure = Failure::kUntrusted;
        m_detail = "the server's key does not match the pin";
        return;
    }
    Distrust worst = Distrust::kNone;
    std::string detail;
    for (const QSslError& error : errors) {
        const Distrust distrust = DistrustOf(error.error());
        if (worst == Distrust::kNone || Rank(distrust) < Rank(worst))
            worst = distrust;
        detail += (detail.empty() ? "" : "; ") + error.errorString().toStdString();
    }
    m_distrust = worst;
    m_failure = Failure::kUntrusted;
    m_detail = "certificate not trusted: " + detail;
}

bool TlsDevice::PinMatches(const QSslCertificate& certificate) const
{
    if (m_pin.isEmpty() || certificate.isNull())
        return false;
    return QByteArray::fromBase64(QByteArray::fromStdString(PinOf(certificate))) == m_pin;
}

std::vector<std::string> TlsDevice::SessionFacts() const
{
    if (!IsOpen())
        return {};
    const QSslCertificate peer = m_socket->peerCertificate();
    QStringList subject;
    for (const QByteArray& attribute : peer.subjectInfoAttributes()) {
        subject << QString::fromLatin1(attribute) + QLatin1Char('=')
                + peer.subjectInfo(attribute).join(QLatin1Char('+'));
    }
    return {
        "Protocol: " + ProtocolName(m_socket->sessionProtocol()),
        "Cipher: " + m_socket->sessionCipher().name().toStdString(),
        "Peer certificate: " + subject.join(QStringLiteral(", ")).toStdString(),
        "Fingerprint (SHA-256): "
            + peer.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString(),
    };
}

int TlsDevice::Close()
{
    if (m_socket) {
        m_socket->disconnect();
        m_socket->abort();
        m_socket.reset();
    }
    m_cancelled = false;
    return 0;
}

int TlsDevice::LineFailed()
{
    // Whatever the socket says, the line went down after the secure session was made.
    return Fail(Failure::kLost, m_socket ? m_socket->errorString().toStdString() : "no line");
}

int TlsDevice::SendPtr(const std::uint8_t* bytes, int count)
{
    if (!IsOpen()) {
        Log("About to SendPtr without a connection");
        Pump();
        return kLineError;
    }
    if (count > 0 && m_socket->write(reinterpret_cast<const char*>(bytes), count) != count)
        return LineFailed();
    const std::int64_t limit = platform::Pause::Length(kWriteLimitTenths * 100);
    const std::int64_t start = platform::Clock::Milliseconds();
    // Bounded by the write limit: what the line does not take in time, it has lost.
    while (m_socket && m_socket->bytesToWrite() > 0) {
        if (platform::Clock::Milliseconds() - start >= limit
            || m_socket->state() != QAbstractSocket::ConnectedState)
            return LineFailed();
        m_socket->waitForBytesWritten(
            static_cast<int>(std::clamp<std::int64_t>(platform::Pause::Length(100), 1, 100)));
        Pump();
        if (m_cancelled)
            return kCancelled;
    }
    // The bytes are the user's: the diagnostic file tells only how many went.
    Log(Format("Sent %d bytes @ %d", count, ElapsedSeconds()));
    Pump();
    return m_cancelled ? kCancelled : 0;
}

int TlsDevice::ReadAvailable(std::uint8_t* buffer, int maximum, int& count)
{
    count = 0;
    if (!m_socket)
        return kLineError;
    const qint64 waiting = m_socket->bytesAvailable();
    if (waiting > 0 && maximum > 0) {
        const qint64 got
            = m_socket->read(reinterpret_cast<char*>(buffer), std::min<qint64>(waiting, maximum));
        if (got < 0)
            return LineFailed();
        count = static_cast<int>(got);
        Log(Format("Received %d bytes @ %d", count, ElapsedSeconds()));
        // A line that never falls quiet must not shut out the Cancel button.
        if (platform::Clock::Milliseconds() - m_lastPump >= kPumpIntervalMs)
            Pump();
        return 0;
    }
    // What arrived before a hang-up is handed over first.
    if (waiting <= 0 && m_socket->state() != QAbstractSocket::ConnectedState)
        return LineFailed();
    Pump();
    return m_socket ? 0 : kLineError;
}

int TlsDevice::BytesWaiting()
{
    return m_socket ? static_cast<int>(std::min<qint64>(m_socket->bytesAvailable(), 1 << 30)) : 0;
}

int TlsDevice::Reset(int)
{
    m_cancelled = false;
    return 0;
}

void TlsDevice::AwaitInput(int tenths)
{
    const std::int64_t ms = platform::Pause::Length(tenths * 100);
    if (!IsOpen() || m_socket->bytesAvailable() > 0) {
        DelayTenths(tenths);
        return;
    }
    if (ms > 0)
        m_socket->waitForReadyRead(static_cast<int>(std::min<std::int64_t>(ms, 60'000)));
}

void TlsDevice::WaitStep(int tenths)
{
    const std::int64_t ms = platform::Pause::Length(tenths * 100);
    QEventLoop loop;
    QTimer::singleShot(
        static_cast<int>(std::clamp<std::int64_t>(ms, 1, 60'000)), &loop, &QEventLoop::quit);
    QObject::connect(m_socket.get(), &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(m_socket.get(), &QAbstractSocket::stateChanged, &loop, &QEventLoop::quit);
    // The socket's own work only: the user interface runs in Pump, where Cancel is read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TlsDevice::Pump()
{
    m_lastPump = platform::Clock::Milliseconds();
    bool cancel = false;
    if (PumpMessages(m_cancelFlag, &cancel))
        m_cancelled = true;
}

#include "comms/tls/QtTlsLink.h"

#include "comms/TlsDevice.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace {

using Failure = TlsLink::Failure;
using Distrust = TlsLink::Distrust;

Distrust DistrustOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
        return Distrust::kExpired;
    case QSslError::HostNameMismatch:
        return Distrust::kWrongHost;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return Distrust::kSelfSigned;
    default:
        return Distrust::kUnknownIssuer;
    }
}

// When a certificate has several faults the user hears of the one that explains most.
int Rank(Distrust distrust)
{
    switch (distrust) {
    case Distrust::kExpired:
        return 1;
    case Distrust::kSelfSigned:
        return 2;
    case Distrust::kWrongHost:
        return 3;
    case Distrust::kUnknownIssuer:
        return 4;
    default:
        return 5;
    }
}

Failure FailureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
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

class QtTlsLink final : public TlsLink {
public:
    ~QtTlsLink() override
    {
        m_socket.disconnect();
        m_socket.abort();
    }

    std::vector<std::string> Start(const Setup& setup) override;
    State Poll() override;
    void WaitStep(int ms) override;
    bool IsOpen() const override
    {
        return m_socket.isEncrypted() && m_socket.state() == QAbstractSocket::ConnectedState;
    }
    bool Connected() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    std::vector<std::string> SessionFacts() const override;
    bool Write(const std::uint8_t* bytes, int count) override
    {
        return m_socket.write(reinterpret_cast<const char*>(bytes), count) == count;
    }
    std::int64_t BytesToWrite() const override { return m_socket.bytesToWrite(); }
    void WaitForBytesWritten(int ms) override { m_socket.waitForBytesWritten(ms); }
    std::int64_t BytesAvailable() const override { return m_socket.bytesAvailable(); }
    std::int64_t Read(std::uint8_t* buffer, std::int64_t maximum) override
    {
        return m_socket.read(reinterpret_cast<char*>(buffer), maximum);
    }
    void WaitForReadyRead(int ms) override { m_socket.waitForReadyRead(ms); }
    std::string ErrorString() const override { return m_socket.errorString().toStdString(); }

private:
    void OnSslErrors(const QList<QSslError>& errors);
    [[nodiscard]] bool PinMatches(const QSslCertificate& certificate) const;
    [[nodiscard]] State Failed(Failure failure, std::string detail) const
    {
        return { false, failure, m_distrust, std::move(detail) };
    }

    QSslSocket m_socket;
    QByteArray m_pin;
    bool m_pinSet = false;
    bool m_proxied = false;
    // Set by the certificate check, which runs inside the socket's events.
    bool m_untrusted = false;
    Distrust m_distrust = Distrust::kNone;
    std::string m_detail;
};

std::vector<std::string> QtTlsLink::Start(const Setup& setup)
{
    std::vector<std::string> notes;
    m_pin = setup.pin;
    m_pinSet = setup.pinSet;
    QList<QSslCertificate> extraCas = QSslCertificate::fromData(setup.extraCasPem);
    for (const QString& file : setup.extraCaFiles) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(file);
        if (authorities.isEmpty())
            notes.push_back("No certificate could be read from " + file.toStdString());
        extraCas.append(authorities);
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCas.isEmpty())
        configuration.addCaCertificates(extraCas);
    m_socket.setSslConfiguration(configuration);
    const QNetworkProxy proxy = SystemProxyFor(setup.host, setup.port);
    m_socket.setProxy(proxy);
    m_proxied = proxy.type() != QNetworkProxy::NoProxy;
    if (m_proxied)
        notes.push_back("Through the proxy " + proxy.hostName().toStdString() + ":"
            + std::to_string(proxy.port()));
    QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_socket,
        [this](const QList<QSslError>& errors) { OnSslErrors(errors); });
    m_socket.connectToHostEncrypted(setup.host, setup.port);
    return notes;
}

TlsLink::State QtTlsLink::Poll()
{
    if (m_socket.isEncrypted()) {
        // A valid chain raised no error to check the pin on.
        if (m_pinSet && !PinMatches(m_socket.peerCertificate())) {
            m_distrust = Distrust::kPinMismatch;
            return Failed(Failure::kUntrusted, "the server's key does not match the pin");
        }
        return { true, Failure::kNone, Distrust::kNone, {} };
    }
    if (m_untrusted)
        return Failed(Failure::kUntrusted, m_detail);
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return {};
    const QAbstractSocket::SocketError error = m_socket.error();
    // A proxy that forbids the tunnel is reported as a denied access.
    const Failure failure = m_proxied && error == QAbstractSocket::SocketAccessError
        ? Failure::kProxyRefused
        : FailureOf(error);
    return Failed(failure,
        "error " + std::to_string(static_cast<int>(error)) + ": "
            + m_socket.errorString().toStdString());
}

void QtTlsLink::WaitStep(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QAbstractSocket::stateChanged, &loop, &QEventLoop::quit);
    // The socket's own work only: the user interface runs where Cancel is read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtTlsLink::OnSslErrors(const QList<QSslError>& errors)
{
    if (m_pinSet) {
        if (PinMatches(m_socket.peerCertificate())) {
            m_socket.ignoreSslErrors();
            return;
        }
        m_distrust = Distrust::kPinMismatch;
        m_untrusted = true;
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
    m_untrusted = true;
    m_detail = "certificate not trusted: " + detail;
}

bool QtTlsLink::PinMatches(const QSslCertificate& certificate) const
{
    if (m_pin.isEmpty() || certificate.isNull())
        return false;
    return QByteArray::fromBase64(QByteArray::fromStdString(TlsDevice::PinOf(certificate)))
        == m_pin;
}

std::vector<std::string> QtTlsLink::SessionFacts() const
{
    const QSslCertificate peer = m_socket.peerCertificate();
    QStringList subject;
    for (const QByteArray& attribute : peer.subjectInfoAttributes()) {
        subject << QString::fromLatin1(attribute) + QLatin1Char('=')
                + peer.subjectInfo(attribute).join(QLatin1Char('+'));
    }
    return {
        "Protocol: " + ProtocolName(m_socket.sessionProtocol()),
        "Cipher: " + m_socket.sessionCipher().name().toStdString(),
        "Peer certificate: " + subject.join(QStringLiteral(", ")).toStdString(),
        "Fingerprint (SHA-256): "
            + peer.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString(),
    };
}

class Links final : public TlsLinks {
public:
    std::unique_ptr<TlsLink> Make() override { return std::make_unique<QtTlsLink>(); }
};

} // namespace

std::string TlsDevice::PinOf(const QSslCertificate& certificate)
{
    const QByteArray spki = certificate.publicKey().toDer();
    if (spki.isEmpty())
        return {};
    return QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64().toStdString();
}

void TlsDevice::AddCaCertificates(const QList<QSslCertificate>& certificates)
{
    for (const QSslCertificate& certificate : certificates)
        m_extraCasPem += certificate.toPem();
}

TlsLinks& QtTlsLinks()
{
    static Links links;
    return links;
}

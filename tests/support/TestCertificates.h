/*
 * Builds its certificates by running the openssl program step by step in one temporary folder.
 * Each step leaves files that later ones read by relative name, so the order matters:
 * configuration, authority, then the certificates it signs. The first failure ends the chain and
 * leaves Ok() false. The path accessors do not look whether a file exists, so Ok() has to be
 * checked first.
 */
#pragma once

// A certificate authority and server certificates of the test's own, made with openssl in a
// temporary folder: a good one for localhost, an expired one, one for another host and a
// self-signed one.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class TestCertificates {
public:
    /// Makes everything at once; Ok() tells whether openssl did.
    TestCertificates()
    {
        // "expired" carries the same names as "good" and is signed by the same authority; its
        // validity, 1 January to 1 February 2020, is what sets it apart.
        m_ok = m_dir.isValid() && WriteCaConfig() && MakeAuthority()
            && MakeSigned("good", "localhost", "DNS:localhost,IP:127.0.0.1", {})
            && MakeSigned("expired", "localhost", "DNS:localhost,IP:127.0.0.1",
                { "-startdate", "20200101000000Z", "-enddate", "20200201000000Z" })
            && MakeSigned("wronghost", "wrong.example", "DNS:wrong.example", {})
            && MakeSelfSigned("selfsigned", "localhost");
    }

    /// One set for the whole test program: making them takes a moment.
    static const TestCertificates& Shared()
    {
        // Made on the first call, once even if threads race for it; the folder goes at program
        // exit.
        static const TestCertificates certificates;
        return certificates;
    }

    bool Ok() const { return m_ok; }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    /// The certificate and key of a server: "good", "expired", "wronghost", "selfsigned".
    QString Certificate(const QString& name) const { return Path(name + ".pem"); }
    QString Key(const QString& name) const { return Path(name + ".key"); }
    QString Authority() const { return Path("ca.pem"); }
    QList<QSslCertificate> AuthorityCertificates() const
    {
        return QSslCertificate::fromPath(Authority());
    }

    /// The pin of a server's key as openssl sees it: SHA-256 of the DER SubjectPublicKeyInfo.
    QByteArray OpenSslPin(const QString& name) const
    {
        // The first command prints the public key as PEM, the second reads that on standard input
        // and turns it into DER for hashing. The 32-byte digest becomes 44 base64 characters; if
        // either command fails the result is empty.
        QByteArray publicKey;
        if (!Run({ "x509", "-in", Certificate(name), "-pubkey", "-noout" }, &publicKey))
            return {};
        QByteArray der;
        if (!Run({ "pkey", "-pubin", "-outform", "DER" }, &der, publicKey))
            return {};
        return QCryptographicHash::hash(der, QCryptographicHash::Sha256).toBase64();
    }

private:
    // Works inside the folder, so callers can pass bare file names. Output is filled even when
    // openssl exits with an error code.
    bool Run(
        const QStringList& args, QByteArray* output = nullptr, const QByteArray& input = {}) const
    {
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir.path());
        openssl.start(QStringLiteral("openssl"), args);
        if (!openssl.waitForStarted(10000))
            return false;
        openssl.write(input);
        // Ends the input; a command that reads standard input would otherwise wait until the
        // timeout.
        openssl.closeWriteChannel();
        if (!openssl.waitForFinished(30000))
            return false;
        if (output)
            *output = openssl.readAllStandardOutput();
        return openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    }

    bool WriteCaConfig()
    {
        // openssl ca needs its database to exist, even if empty. Both files are flushed and closed
        // on return, before the next step runs.
        QFile index(Path("index.txt"));
        QFile config(Path("ca.cnf"));
        if (!index.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
            return false;
        // copy_extensions carries the host names from the request into the certificate;
        // unique_subject = no lets "good" and "expired" share the subject CN=localhost.
        return config.write("[ca]\ndefault_ca = test\n"
                            "[test]\ndatabase = index.txt\nnew_certs_dir = .\n"
                            "serial = serial.txt\ndefault_md = sha256\ndefault_days = 30\n"
                            "policy = anything\ncopy_extensions = copy\nunique_subject = no\n"
                            "[anything]\ncommonName = supplied\n")
            > 0;
    }

    bool MakeAuthority()
    {
        QFile serial(Path("serial.txt"));
        if (!serial.open(QIODevice::WriteOnly) || serial.write("1000\n") <= 0)
            return false;
        // Closing writes the text out for the signing steps, which count up from it: "good" gets
        // serial 1000, "expired" 1001.
        serial.close();
        return Run({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "30", "-subj",
            "/CN=Brevant Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
            "keyUsage=critical,keyCertSign,cRLSign" });
    }

    bool MakeSigned(
        const QString& name, const QString& host, const QString& names, const QStringList& dates)
    {
        if (!Run({ "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + host,
                "-addext", "subjectAltName=" + names }))
            return false;
        // Without dates the certificate runs for the configuration's 30 days.
        QStringList args = { "ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile",
            "ca.key", "-in", name + ".csr", "-out", name + ".pem", "-notext" };
        return Run(args + dates);
    }

    bool MakeSelfSigned(const QString& name, const QString& host)
    {
        // Right names and current dates, but its own issuer, so only trust is lacking.
        return Run({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "30", "-subj",
            "/CN=" + host, "-addext", "subjectAltName=DNS:" + host + ",IP:127.0.0.1" });
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace testsupport

#pragma once

// An HTTP proxy of the test's own: tinyproxy on loopback, in the foreground, from a temporary
// folder, stopped when the object goes.

#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

class PrivateProxy {
public:
    /// Tunnels (CONNECT) only to connectPort; any other port is refused.
    explicit PrivateProxy(int connectPort)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tinyproxy")).isEmpty())
            return;
        m_port = FreePort();
        const QString dir = m_dir.path();
        QFile config(QDir(dir).filePath("tinyproxy.conf"));
        if (m_port == 0 || !config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 10\nMaxClients 4\n"
                                    "Allow 127.0.0.1\nConnectPort %2\nLogLevel Info\n"
                                    "LogFile \"%3/tinyproxy.log\"\nPidFile \"%3/tinyproxy.pid\"\n")
                         .arg(m_port)
                         .arg(connectPort)
                         .arg(dir)
                         .toUtf8());
        config.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("tinyproxy"), { "-d", "-c", config.fileName() });
        if (!m_process.waitForStarted(10000))
            return;
        // Bounded: fifty tries a tenth of a second apart.
        for (int i = 0; i < 50 && !m_ready; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
            m_ready = probe.waitForConnected(100);
            if (!m_ready)
                QThread::msleep(100);
        }
    }
    ~PrivateProxy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    PrivateProxy(const PrivateProxy&) = delete;
    PrivateProxy& operator=(const PrivateProxy&) = delete;

    bool Ready() const { return m_ready; }
    QByteArray Url() const { return "http://127.0.0.1:" + QByteArray::number(m_port); }
    /// What the proxy wrote to its log.
    QByteArray Log() const
    {
        QFile log(QDir(m_dir.path()).filePath("tinyproxy.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    static int FreePort()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return 0;
        return server.serverPort();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

/// No proxy from the environment for its lifetime, whatever the machine has set.
struct WithoutProxy {
    ScopedEnv lower { "https_proxy" };
    ScopedEnv upper { "HTTPS_PROXY" };
    ScopedEnv plain { "http_proxy" };
    ScopedEnv bypass { "no_proxy" };
    ScopedEnv bypassUpper { "NO_PROXY" };
};

} // namespace testsupport

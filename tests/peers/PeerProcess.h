#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace peers {

/// The simulated line, run as its own program for one test. It records into a temporary
/// folder; its standard input is closed on destruction, which ends it.
class PeerProcess {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit PeerProcess(QStringList args)
        : m_args(std::move(args))
    {
    }

    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    /// Starts the peer and waits for it to name its line.
    bool Start()
    {
        QStringList args = m_args;
        args << "--record" << m_dir.path();
        m_process.setProgram(QStringLiteral(BREVANT_PEER_PROGRAM));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // Only a hang guard: a sanitised peer on a loaded machine can take seconds to start.
        constexpr int kStartLimitMs = 60000;
        if (!m_process.waitForStarted(kStartLimitMs))
            return false;
        while (!m_output.contains('\n')) {
            if (!m_process.waitForReadyRead(kStartLimitMs))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        const qsizetype end = m_output.indexOf('\n');
        const QByteArray first = m_output.left(end);
        m_output.remove(0, end + 1);
        // A listening line names its address instead of a terminal.
        if (first.startsWith("LISTEN ")) {
            m_listenAddress = first.mid(7).toStdString();
            return true;
        }
        if (!first.startsWith("PTY "))
            return false;
        m_slavePath = first.mid(4).toStdString();
        return true;
    }

    const std::string& SlavePath() const { return m_slavePath; }
    /// "host:port" of a line started with --listen.
    const std::string& ListenAddress() const { return m_listenAddress; }

    /// A command on the peer's standard input: "go", "hangup" or "quit".
    void Command(const char* command)
    {
        m_process.write(QByteArray(command) + '\n');
        m_process.waitForBytesWritten(5000);
    }
    void Go() { Command("go"); }

    /// Waits for the server's verdict, "ok", "failed" or "hangup"; empty when none came.
    std::string WaitDone(int timeoutMs = 30000)
    {
        for (;;) {
            m_output += m_process.readAllStandardOutput();
            const qsizetype at = m_output.indexOf("DONE ");
            if (at >= 0 && m_output.indexOf('\n', at) > at) {
                const qsizetype end = m_output.indexOf('\n', at);
                return m_output.mid(at + 5, end - at - 5).toStdString();
            }
            if (m_process.state() == QProcess::NotRunning)
                return {};
            if (!m_process.waitForReadyRead(timeoutMs))
                return {};
        }
    }

    /// Ends the peer and waits until it has gone.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        const QByteArray text = ReadFile("peer.log");
        for (const QByteArray& line : text.split('\n')) {
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
        }
        return lines;
    }

    /// The payloads of the lines of the log that begin with the kind, such as "in-data".
    std::vector<Bytes> Payloads(const std::string& kind = "in-data") const
    {
        std::vector<Bytes> payloads;
        const std::string prefix = kind + " ";
        for (const std::string& line : LogLines()) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            const QByteArray hex = QByteArray::fromStdString(line.substr(prefix.size()));
            const QByteArray bytes = QByteArray::fromHex(hex);
            payloads.emplace_back(bytes.begin(), bytes.end());
        }
        return payloads;
    }

    /// How many log lines contain the text.
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : LogLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    /// How many log lines are exactly the line.
    int CountExact(const std::string& wanted) const
    {
        int count = 0;
        for (const std::string& line : LogLines())
            count += line == wanted ? 1 : 0;
        return count;
    }

    /// Every byte the line carried to the peer, and from it.
    Bytes Received() const { return ToBytes(ReadFile("in.bin")); }
    Bytes Sent() const { return ToBytes(ReadFile("out.bin")); }

private:
    QByteArray ReadFile(const char* name) const
    {
        QFile file(QDir(m_dir.path()).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    static Bytes ToBytes(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

    QStringList m_args;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    std::string m_slavePath;
    std::string m_listenAddress;
};

} // namespace peers

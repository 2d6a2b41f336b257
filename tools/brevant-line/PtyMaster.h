#pragma once

#include <cstdint>
#include <string>

namespace peers {

class TlsBridge;

/// The master side of a pseudo-terminal: what the far end of a serial line sees. The slave is
/// held open as well, so the line stays up while the program under test opens and closes it.
/// The one place the simulated line touches the system.
class PtyMaster {
public:
    PtyMaster();
    ~PtyMaster();
    PtyMaster(const PtyMaster&) = delete;
    PtyMaster& operator=(const PtyMaster&) = delete;

    /// Creates the pair, raw, and returns false with errno set when it cannot.
    [[nodiscard]] bool Open();
    /// Listens on a TCP address instead (a modem-over-IP bridge dials in there); false with
    /// errno set when it cannot. Port 0 takes a free one; ListenAddress names it.
    [[nodiscard]] bool Listen(const std::string& host, int port);
    std::string ListenAddress() const;
    /// Connections accepted from now on speak TLS through the bridge, which outlives them.
    void UseTls(TlsBridge* bridge) { m_tls = bridge; }
    /// Waits for the connection, watching standard input; false when the input ends first.
    [[nodiscard]] bool Accept();
    /// Closes both sides: the program under test sees a hang-up.
    void HangUp();
    [[nodiscard]] bool IsOpen() const { return m_master >= 0; }

    const std::string& SlavePath() const { return m_slavePath; }

    /// Waits up to timeoutMs for input; the count read, 0 when none came, -1 when the line is
    /// gone.
    [[nodiscard]] int Read(std::uint8_t* buffer, int maximum, int timeoutMs);
    /// Writes what the line takes without waiting; the count written, -1 when the line is gone.
    [[nodiscard]] int WriteSome(const std::uint8_t* bytes, int count);
    /// Writes everything, waiting as needed; false when the line is gone.
    [[nodiscard]] bool WriteAll(const std::uint8_t* bytes, int count);
    [[nodiscard]] bool WriteAll(const std::string& text);

    /// The speed the program under test has set on its side, in bits per second; 0 if unknown.
    [[nodiscard]] int SlaveSpeed() const;

    struct Ready {
        bool line = false;
        bool input = false;
        /// The other descriptor watched has input, or has gone.
        bool other = false;
        bool failed = false;
    };
    /// Waits up to timeoutMs until the line has input (or has gone), it can take output when
    /// asked, standard input has something when watched, or the other descriptor (-1 for
    /// none) has.
    Ready Wait(int timeoutMs, bool wantWrite, bool watchInput, int other = -1) const;
    /// Reads the peer's own standard input: the count, 0 for nothing yet, -1 at its end.
    [[nodiscard]] static int ReadInput(char* buffer, int size);

private:
    int m_master = -1;
    int m_slave = -1;
    int m_listener = -1;
    TlsBridge* m_tls = nullptr;
    std::string m_slavePath;
};

} // namespace peers

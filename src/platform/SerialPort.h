#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A serial line opened by device path, used without waiting in the system: reads return at
/// once with what has arrived, and writes give up after their time-out. A hang-up or an I/O
/// error is a line failure; the port closes itself then, so later calls find it closed.
class SerialPort {
public:
    /// Returned by BytesWaiting and Read for a line failure.
    static constexpr int kLineFailure = -1;

    /// The modem status lines.
    struct ModemLines {
        bool clearToSend = false;
        bool dataSetReady = false;
        bool ring = false;
        bool carrierDetect = false;
    };

    /// The line settings, in the terms of a port's device control block.
    struct LineSettings {
        int bitsPerSecond = 0;
        int dataBits = 8;
        bool parityCheck = false;
        bool twoStopBits = false;
        bool ctsOutputFlow = false;
        bool dsrOutputFlow = false;
        /// 0 off, 1 on, 2 handshake.
        int dtrControl = 0;
        bool dsrSensitivity = false;
        bool xonXoffOutput = false;
        bool xonXoffInput = false;
        /// 0 off, 1 on, 2 handshake.
        int rtsControl = 0;
    };

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    /// Opens an existing device for reading and writing, for this program alone, and sets the
    /// line to 8 data bits, no parity, 1 stop bit, no flow control, DTR on. False leaves the
    /// port closed, with the reason in LastError.
    bool Open(std::string_view path);
    void Close();
    bool IsOpen() const;
    const std::string& Path() const { return m_path; }

    /// The number of received bytes not yet read, or kLineFailure. 0 while closed.
    int BytesWaiting();
    /// Copies at most maximum bytes that have arrived; the count, or kLineFailure.
    int Read(std::uint8_t* buffer, int maximum);
    /// Waits until input arrives, the line fails or timeoutMs milliseconds have passed; true
    /// unless the time ran out. Handles no events.
    bool WaitReadable(int timeoutMs);
    /// Hands every byte to the system within timeoutMs milliseconds. False on failure or
    /// time-out, with the reason in LastError; a hang-up also closes the port.
    bool Write(const std::uint8_t* bytes, int count, int timeoutMs);

    /// One of the standard rates; false for any other or while closed.
    bool SetSpeed(int bitsPerSecond);
    std::optional<LineSettings> Settings() const;
    /// Nothing when the port carries no modem lines (a pseudo-terminal has none).
    std::optional<ModemLines> ReadModemLines() const;
    /// Raises or drops DTR; false where the port has no modem lines (a pseudo-terminal).
    bool SetDtr(bool on);
    /// Discards a pending error condition of the line.
    bool ClearError();

    /// Test hook: while set, an open port reports these modem lines (a pseudo-terminal has
    /// none of its own); given the port's path. An empty function restores the system's.
    using ModemLinesHook = std::function<std::optional<ModemLines>(const std::string& path)>;
    static void SetTestModemLines(ModemLinesHook hook);

    /// The system's code and text for the last failure.
    int LastError() const { return m_lastError; }
    std::string LastErrorText() const;

private:
    void Fail(int error);
    // A hang-up or I/O error ends the line for good.
    void FailLine(int error);

    int m_fd = -1;
    int m_lastError = 0;
    std::string m_path;
};

} // namespace platform

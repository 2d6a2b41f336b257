/*
 * Declares the port that owns one system descriptor from a successful Open until Close, a line
 * failure or destruction.
 */
#pragma once

#include "platform/SerialPort.h"

namespace platform {

/// A serial device of the system, or a pseudo-terminal.
class SystemSerialPort : public SerialPort {
public:
    SystemSerialPort() = default;
    ~SystemSerialPort() override;
    // A copy would share the descriptor, and the first of the two to go would close it under the
    // other.
    SystemSerialPort(const SystemSerialPort&) = delete;
    SystemSerialPort& operator=(const SystemSerialPort&) = delete;

    [[nodiscard]] bool Open(std::string_view path) override;
    void Close() override;
    [[nodiscard]] bool IsOpen() const override;
    const std::string& Path() const override { return m_path; }
    [[nodiscard]] int BytesWaiting() override;
    [[nodiscard]] int Read(std::uint8_t* buffer, int maximum) override;
    bool WaitReadable(int timeoutMs) override;
    [[nodiscard]] bool Write(const std::uint8_t* bytes, int count, int timeoutMs) override;
    [[nodiscard]] bool SetSpeed(int bitsPerSecond) override;
    [[nodiscard]] std::optional<LineSettings> Settings() const override;
    [[nodiscard]] std::optional<ModemLines> ReadModemLines() const override;
    [[nodiscard]] bool SetDtr(bool on) override;
    [[nodiscard]] bool ClearError() override;
    [[nodiscard]] int LastError() const override { return m_lastError; }
    std::string LastErrorText() const override;

private:
    // Records the reason only; an open port stays open.
    void Fail(int error);
    // A hang-up or I/O error ends the line for good.
    void FailLine(int error);

    // -1 while closed.
    int m_fd = -1;
    // An errno value. A successful Open resets it to 0; other successful calls leave the earlier
    // failure standing.
    int m_lastError = 0;
    // The path last given to Open, kept after a failure or a Close.
    std::string m_path;
};

} // namespace platform

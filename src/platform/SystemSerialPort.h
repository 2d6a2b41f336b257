#pragma once

#include "platform/SerialPort.h"

namespace platform {

/// A serial device of the system, or a pseudo-terminal.
class SystemSerialPort : public SerialPort {
public:
    SystemSerialPort() = default;
    ~SystemSerialPort() override;
    SystemSerialPort(const SystemSerialPort&) = delete;
    SystemSerialPort& operator=(const SystemSerialPort&) = delete;

    bool Open(std::string_view path) override;
    void Close() override;
    bool IsOpen() const override;
    const std::string& Path() const override { return m_path; }
    int BytesWaiting() override;
    int Read(std::uint8_t* buffer, int maximum) override;
    bool WaitReadable(int timeoutMs) override;
    bool Write(const std::uint8_t* bytes, int count, int timeoutMs) override;
    bool SetSpeed(int bitsPerSecond) override;
    std::optional<LineSettings> Settings() const override;
    std::optional<ModemLines> ReadModemLines() const override;
    bool SetDtr(bool on) override;
    bool ClearError() override;
    int LastError() const override { return m_lastError; }
    std::string LastErrorText() const override;

private:
    void Fail(int error);
    // A hang-up or I/O error ends the line for good.
    void FailLine(int error);

    int m_fd = -1;
    int m_lastError = 0;
    std::string m_path;
};

} // namespace platform

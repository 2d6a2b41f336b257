#pragma once

#include "platform/SerialPort.h"
#include "support/TestTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

/// What every port to a far end in memory shares: any path opens, the line runs at 9600 bit/s
/// with DTR on, and, as on a pseudo-terminal, there are no modem lines, so only the bytes
/// tell of a hang-up.
class MemoryPort : public platform::SerialPort {
public:
    bool Open(std::string_view path) override
    {
        m_path = std::string(path);
        m_open = true;
        m_lastError = 0;
        return true;
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    const std::string& Path() const override { return m_path; }

    int BytesWaiting() override
    {
        if (!IsOpen())
            return 0;
        const int available = Available();
        if (available < 0)
            Fail();
        return available;
    }

    int Read(std::uint8_t* buffer, int maximum) override
    {
        const int available = BytesWaiting();
        if (available < 0)
            return kLineFailure;
        const int count = std::min(available, std::max(maximum, 0));
        Take(buffer, count);
        return count;
    }

    bool SetSpeed(int bitsPerSecond) override { return m_open && bitsPerSecond > 0; }
    std::optional<LineSettings> Settings() const override
    {
        if (!m_open)
            return std::nullopt;
        LineSettings settings;
        settings.bitsPerSecond = 9600;
        settings.dtrControl = 1;
        return settings;
    }
    std::optional<ModemLines> ReadModemLines() const override { return std::nullopt; }
    bool SetDtr(bool) override { return m_open; }
    bool ClearError() override { return m_open; }
    int LastError() const override { return m_lastError; }
    std::string LastErrorText() const override
    {
        return m_lastError ? std::strerror(m_lastError) : std::string();
    }

protected:
    /// A wait on a line whose far end speaks only when spoken to: nothing comes while it
    /// lasts, so the virtual clock moves on by all of it at once.
    bool WaitOnQuietLine(VirtualTime& time, int timeoutMs)
    {
        if (!IsOpen())
            return false;
        if (BytesWaiting() != 0)
            return true;
        time.Advance(std::max(timeoutMs, 0));
        return false;
    }

    /// The bytes the far end has for the program now; -1 once it has hung up.
    virtual int Available() = 0;
    /// Hands over count of them, no more than Available gave.
    virtual void Take(std::uint8_t* buffer, int count) = 0;

    /// The far end is gone: the port closes itself, as the system's does on a hang-up.
    void Fail()
    {
        m_lastError = EIO;
        m_open = false;
    }

private:
    std::string m_path;
    bool m_open = false;
    int m_lastError = 0;
};

} // namespace testsupport

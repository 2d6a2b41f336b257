#pragma once

#include "brevant-line/PtyMaster.h"
#include "comms/SerialDevice.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace peers {

/// A serial device open on one end of a pseudo-terminal whose other end the test holds.
class PtyLine {
public:
    PtyLine()
    {
        if (!m_pty.Open())
            return;
        m_device = std::make_unique<SerialDevice>(m_pty.SlavePath());
        if (m_device->Open() != 0)
            m_device.reset();
    }

    bool IsReady() const { return m_device != nullptr; }
    SerialDevice& Device() { return *m_device; }
    PtyMaster& Master() { return m_pty; }

    /// Sends bytes from the far end and waits until the device can see them all.
    bool Feed(std::string_view bytes)
    {
        const int before = m_device->BytesWaiting();
        if (!m_pty.WriteAll(std::string(bytes)))
            return false;
        return WaitForWaiting(before + static_cast<int>(bytes.size()));
    }

    bool WaitForWaiting(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_device->BytesWaiting() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /// Everything the device has sent so far that the far end has not yet read.
    std::string Collect(int quietMs = 50)
    {
        std::string text;
        std::uint8_t buffer[512];
        for (;;) {
            const int n = m_pty.Read(buffer, sizeof buffer, quietMs);
            if (n <= 0)
                return text;
            text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
    }

private:
    PtyMaster m_pty;
    std::unique_ptr<SerialDevice> m_device;
};

} // namespace peers

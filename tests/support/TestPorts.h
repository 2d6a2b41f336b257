#pragma once

#include "platform/SystemSerialPort.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace testsupport {

/// While this lives, the ports the program opens are the system's (a pseudo-terminal in
/// tests) but report the modem lines the test gives, as a pseudo-terminal has none.
class PortsWithModemLines final : public platform::SerialPorts {
public:
    using Lines = std::function<std::optional<platform::SerialPort::ModemLines>()>;
    explicit PortsWithModemLines(Lines lines)
        : m_lines(std::move(lines))
    {
    }

    std::shared_ptr<platform::SerialPort> Make() override
    {
        return std::make_shared<Port>(m_lines);
    }

private:
    class Port final : public platform::SystemSerialPort {
    public:
        explicit Port(const Lines& lines)
            : m_lines(lines)
        {
        }
        std::optional<ModemLines> ReadModemLines() const override
        {
            return IsOpen() ? m_lines() : std::nullopt;
        }

    private:
        Lines m_lines;
    };

    Lines m_lines;
    platform::ScopedService<platform::SerialPorts> m_use { *this };
};

} // namespace testsupport

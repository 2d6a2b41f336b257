#pragma once

#include "platform/Service.h"

#include <cstdint>
#include <memory>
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

    virtual ~SerialPort() = default;

    /// A new, closed port of the kind in use: the system's, unless a test put its own line in
    /// place (Service<SerialPorts>).
    static std::shared_ptr<SerialPort> Create();

    /// Opens an existing device for reading and writing, for this program alone, and sets the
    /// line to 8 data bits, no parity, 1 stop bit, no flow control, DTR on. False leaves the
    /// port closed, with the reason in LastError.
    [[nodiscard]] virtual bool Open(std::string_view path) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    virtual const std::string& Path() const = 0;

    /// The number of received bytes not yet read, or kLineFailure. 0 while closed.
    [[nodiscard]] virtual int BytesWaiting() = 0;
    /// Copies at most maximum bytes that have arrived; the count, or kLineFailure.
    [[nodiscard]] virtual int Read(std::uint8_t* buffer, int maximum) = 0;
    /// Waits until input arrives, the line fails or timeoutMs milliseconds have passed; true
    /// unless the time ran out. Handles no events. A wait only paces the reads after it, which
    /// meet a failed line themselves, so its result may be left unread.
    virtual bool WaitReadable(int timeoutMs) = 0;
    /// Hands every byte to the system within timeoutMs milliseconds. False on failure or
    /// time-out, with the reason in LastError; a hang-up also closes the port.
    [[nodiscard]] virtual bool Write(const std::uint8_t* bytes, int count, int timeoutMs) = 0;

    /// One of the standard rates; false for any other or while closed.
    [[nodiscard]] virtual bool SetSpeed(int bitsPerSecond) = 0;
    [[nodiscard]] virtual std::optional<LineSettings> Settings() const = 0;
    /// Nothing when the port carries no modem lines (a pseudo-terminal has none).
    [[nodiscard]] virtual std::optional<ModemLines> ReadModemLines() const = 0;
    /// Raises or drops DTR; false where the port has no modem lines (a pseudo-terminal).
    [[nodiscard]] virtual bool SetDtr(bool on) = 0;
    /// Discards a pending error condition of the line.
    [[nodiscard]] virtual bool ClearError() = 0;

    /// The system's code and text for the last failure.
    [[nodiscard]] virtual int LastError() const = 0;
    virtual std::string LastErrorText() const = 0;
};

/// Makes the serial ports the program opens.
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    virtual std::shared_ptr<SerialPort> Make() = 0;
    /// The system's ports (SystemSerialPort).
    static SerialPorts& Real();
};

} // namespace platform

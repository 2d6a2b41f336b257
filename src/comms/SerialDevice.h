#pragma once

#include "comms/CommDevice.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class SerialPort;
}

/// The CommDevice of a serial port. Reads never wait; every write and every read that finds
/// nothing gives the user interface one pump, which is how a Cancel press reaches the device.
class SerialDevice : public CommDevice {
public:
    /// Speeds selectable by SetBaud, by index.
    static constexpr int kSpeeds[] = { 1200, 2400, 4800, 9600, 19200, 38400 };
    static constexpr int kSpeedCount = 6;
    /// Write time-out: a constant plus so much per byte.
    static constexpr int kWriteTimeoutConstantMs = 100;
    static constexpr int kWriteTimeoutPerByteMs = 15;
    /// A read loop that keeps finding bytes still lets the user interface run this often.
    static constexpr int kPumpIntervalMs = 50;

    explicit SerialDevice(std::string_view name);
    ~SerialDevice() override;

    /// Opens the port by name and configures it; 0, or -1 when it cannot be opened.
    [[nodiscard]] int Open() override;
    /// Closes the port, if any, and clears the cancel flag; 0.
    int Close() override;
    [[nodiscard]] int SendPtr(const std::uint8_t* bytes, int count) override;
    [[nodiscard]] int ReadAvailable(std::uint8_t* buffer, int maximum, int& count) override;
    [[nodiscard]] int BytesWaiting() override;
    /// Clears the port's error state and the cancel flag; 0.
    [[nodiscard]] int Reset(int options) override;
    /// Sleeps on the port itself, so that a byte ends the wait at once.
    void AwaitInput(int tenths) override;

    /// Five lines of the modem lines and the line settings; nothing without a displayer or a
    /// port.
    virtual void DumpCommState(Displayer* displayer);
    /// Configures an open port; 0, or -1 without one.
    [[nodiscard]] virtual int OpenX();

    /// Sets the speed from kSpeeds; the index is trusted. 0.
    [[nodiscard]] int SetBaud(int index);

    /// The path Open uses: the device name, or else the modem's port as the line service reads
    /// it (empty when none is configured).
    std::string PortName() const;
    [[nodiscard]] bool IsOpen() const;
    /// The open port, shared with whoever handed it over (a connected call's line).
    const std::shared_ptr<platform::SerialPort>& PortHandle() const { return m_port; }
    /// Takes over a port that is already open, such as a connected call's line.
    void SetPortHandle(std::shared_ptr<platform::SerialPort> port);
    /// Lets go of the port without closing it: its owner closes it.
    void ForgetPortHandle();

    /// While on, the modem's "NO CARRIER" among the bytes received ends the line as a lost
    /// carrier does: the modem is back in command mode, and nothing more may be sent into it.
    void WatchForNoCarrier(bool on);
    /// True once the call was lost: the carrier went, or the modem said NO CARRIER.
    [[nodiscard]] bool LineDropped() const { return m_lineDropped; }

protected:
    /// The call was lost; the port is already let go.
    virtual void OnLineDropped() { }

private:
    // Feeds received bytes to the NO CARRIER watch; true when the modem said it.
    [[nodiscard]] bool SawNoCarrier(const std::uint8_t* bytes, int count);
    [[nodiscard]] int DropLine(const char* why);
    void ReportFailure(int error);
    // A line that hung up or failed stays unusable: the device lets it go and is cancelled.
    int LineFailed(int error);

    // Lets the user interface run, at least every kPumpIntervalMs however many bytes arrive.
    void Pump();
    // A port that reports carrier and has had it, and has it no more, has lost the call.
    [[nodiscard]] bool CarrierLost();

    std::shared_ptr<platform::SerialPort> m_port;
    std::int64_t m_lastPump = 0;
    bool m_carrierSeen = false;
    bool m_watchNoCarrier = false;
    std::size_t m_noCarrierMatched = 0;
    bool m_lineDropped = false;
};

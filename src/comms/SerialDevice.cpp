/*
 * Runs a serial port behind the CommDevice calls. The port comes in through Open, which makes and
 * opens one, or through SetPortHandle, which takes one already open; OpenX then checks that its
 * settings can be read. ReadAvailable takes what is waiting and looks for the end of the call in
 * two ways, the carrier line and the modem's text, and both end in DropLine. A failed line goes
 * through LineFailed, which lets go of the port and sets m_cancelled, the same flag a Cancel press
 * sets through Pump. Close and Reset clear that flag.
 */
#include "comms/SerialDevice.h"

#include "comms/Displayer.h"
#include "comms/Dumper.h"
#include "comms/LineService.h"
#include "comms/ShowSystemError.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Pause.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using platform::Format;

namespace {

// The modem's result when the call ends, as it says it in verbal mode, carriage return and all.
// Its first letter appears nowhere else in it, so a miss restarts the match at that letter.
constexpr std::string_view kNoCarrier = "NO CARRIER\r";

} // namespace

SerialDevice::SerialDevice(std::string_view name)
    : CommDevice(name)
{
}

SerialDevice::~SerialDevice()
{
    // After ForgetPortHandle or LineFailed the handle is empty, so a port left to its owner is not
    // shut down from here.
    if (m_port)
        Shutdown();
}

std::string SerialDevice::PortName() const
{
    if (!m_deviceName.empty())
        return m_deviceName;
    return LineService::ConfiguredDevice();
}

bool SerialDevice::IsOpen() const
{
    return m_port && m_port->IsOpen();
}

void SerialDevice::SetPortHandle(std::shared_ptr<platform::SerialPort> port)
{
    // Both marks belong to one call: with an old m_carrierSeen, a new port whose carrier is not up
    // yet would count as lost on the first read.
    m_port = std::move(port);
    m_carrierSeen = false;
    m_lineDropped = false;
}

void SerialDevice::ForgetPortHandle()
{
    m_port.reset();
}

int SerialDevice::Open()
{
    auto port = platform::SerialPort::Create();
    if (port->Open(PortName())) {
        m_port = std::move(port);
        m_carrierSeen = false;
        return OpenX();
    }
    m_port.reset();
    ReportFailure(port->LastError());
    return -1;
}

int SerialDevice::OpenX()
{
    if (!IsOpen()) {
        // EBADF stands for having no port object at all; a closed one still has its own error to
        // show.
        ReportFailure(m_port ? m_port->LastError() : EBADF);
        return -1;
    }
    if (m_verbose && m_statusDisplayer)
        DumpCommState(m_statusDisplayer);
    if (!m_port->Settings()) {
        // Read before Close, which releases the port that holds the error.
        const int error = m_port->LastError();
        Close();
        ReportFailure(error);
        return -1;
    }
    // Reads never wait in the system and each write carries its own time-out, so there is
    // nothing more to set here.
    return 0;
}

int SerialDevice::Close()
{
    if (m_port) {
        // This closes the port for everyone who shares it; ForgetPortHandle is the way out when
        // the owner must do the closing.
        m_port->Close();
        m_port.reset();
    }
    m_cancelled = false;
    return 0;
}

// The result is 0 even when the port refuses. The success log gives the index, not the speed:
// SetBaud(3) asks for 9600 and logs a 3.
int SerialDevice::SetBaud(int index)
{
    assert(index >= 0 && index < kSpeedCount && "SetBaud takes an index into kSpeeds");
    if (!IsOpen())
        return 0;
    // The port keeps its old speed; the modem's answer, or its silence, shows whether it suits.
    if (!m_port->SetSpeed(kSpeeds[index]))
        Log("The port refused speed " + std::to_string(kSpeeds[index]));
    else if (m_logDisplayer)
        Log(std::string("Set Baud to ") + static_cast<char>('0' + index));
    return 0;
}

int SerialDevice::SendPtr(const std::uint8_t* bytes, int count)
{
    int result = 0;
    if (!IsOpen()) {
        Log("About to SendPtr bad handle");
    } else {
        Log("About to SendPtr");
        // Twenty bytes get 100 + 15 * 20 = 400 ms. A negative count is taken as 0 here, so it
        // cannot shrink the limit.
        const int timeout = kWriteTimeoutConstantMs + kWriteTimeoutPerByteMs * std::max(count, 0);
        if (m_port->Write(bytes, count, timeout)) {
            if (m_dumper) {
                if (m_maskSends) {
                    // Asterisks of the same length keep the contents out of the dump but still
                    // show how many bytes went.
                    const std::vector<std::uint8_t> mask(static_cast<std::size_t>(count), '*');
                    m_dumper->Dump("Sent", mask.data(), mask.size(), ElapsedSeconds());
                } else {
                    m_dumper->Dump(
                        "Sent", bytes, static_cast<std::size_t>(count), ElapsedSeconds());
                }
            }
        } else {
            // Kept in a local because the calls in between may change errno, which is what
            // ShowSystemError shows.
            const int error = m_port->LastError();
            if (!m_port->IsOpen())
                Log("Bad Handle @ SerialDevice::SendPtr");
            errno = error;
            ShowSystemError();
            // A write that fails on a port still open returns kLineError but keeps the port and
            // does not cancel the device.
            if (!m_port->IsOpen())
                LineFailed(error);
            result = kLineError;
        }
    }
    Pump();
    // A lost line is reported as such, though it cancels the device as well.
    if (result == kLineError)
        return kLineError;
    return m_cancelled ? kCancelled : result;
}

// The result is 0 both when bytes came and when none did, so callers must look at count. A cancel
// noted by Pump is not returned here either; it shows only in m_cancelled.
int SerialDevice::ReadAvailable(std::uint8_t* buffer, int maximum, int& count)
{
    count = 0;
    if (CarrierLost())
        return DropLine("Carrier lost");
    const int waiting = BytesWaiting();
    if (waiting == kLineError)
        return kLineError;
    if (waiting > 0 && maximum > 0 && IsOpen()) {
        const int wanted = std::min(waiting, maximum);
        Log(Format("\nAbout to Read %ld   @ %ld", static_cast<long>(wanted),
            static_cast<long>(ElapsedSeconds())));
        const int got = m_port->Read(buffer, wanted);
        if (got < 0) {
            const int error = m_port->LastError();
            errno = error;
            ShowSystemError();
            return LineFailed(error);
        }
        Log(Format("Finished Reading %ld   @ %ld", static_cast<long>(got),
            static_cast<long>(ElapsedSeconds())));
        if (got > 0)
            DumpReceived(buffer, static_cast<std::size_t>(got));
        // count is still 0 here, so the bytes of the read that completes the message reach the
        // dump but are not reported to the caller.
        if (SawNoCarrier(buffer, got))
            return DropLine("The modem said NO CARRIER");
        count = got;
        // A line that never falls quiet must not shut out the Cancel button.
        if (platform::Clock::Milliseconds() - m_lastPump >= kPumpIntervalMs)
            Pump();
        return 0;
    }
    Pump();
    return 0;
}

// Only a change from on to off counts. A line that has never shown carrier is not taken for a lost
// call, and neither is one whose modem lines cannot be read.
bool SerialDevice::CarrierLost()
{
    if (!IsOpen())
        return false;
    const std::optional<platform::SerialPort::ModemLines> lines = m_port->ReadModemLines();
    if (!lines)
        return false;
    if (lines->carrierDetect) {
        m_carrierSeen = true;
        return false;
    }
    return m_carrierSeen;
}

void SerialDevice::WatchForNoCarrier(bool on)
{
    m_watchNoCarrier = on;
    m_noCarrierMatched = 0;
}

// The match position is kept between calls, so the text is found even when split over two reads.
// With "NNO", the second N misses the O but restarts the match at 1, and the O takes it to 2.
bool SerialDevice::SawNoCarrier(const std::uint8_t* bytes, int count)
{
    if (!m_watchNoCarrier)
        return false;
    for (int i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        // The index stays below the 11 characters of kNoCarrier: a full match returns at once, and
        // DropLine sets it back to 0.
        if (c == kNoCarrier[m_noCarrierMatched])
            ++m_noCarrierMatched;
        else
            m_noCarrierMatched = c == kNoCarrier[0] ? 1 : 0;
        if (m_noCarrierMatched == kNoCarrier.size())
            return true;
    }
    return false;
}

int SerialDevice::DropLine(const char* why)
{
    Log(why);
    // Set before OnLineDropped runs, so an override that asks LineDropped already gets true.
    m_lineDropped = true;
    m_noCarrierMatched = 0;
    LineFailed(EIO);
    OnLineDropped();
    return kLineError;
}

void SerialDevice::Pump()
{
    // Noted before the messages run, so the time they take counts towards the next interval.
    m_lastPump = platform::Clock::Milliseconds();
    bool cancel = false;
    if (PumpMessages(m_cancelFlag, &cancel))
        m_cancelled = true;
}

int SerialDevice::BytesWaiting()
{
    if (!m_port)
        return 0;
    // Closed by whoever shares it, such as the line of a call that ended: let it go quietly.
    if (!m_port->IsOpen()) {
        m_port.reset();
        return 0;
    }
    const int waiting = m_port->BytesWaiting();
    // The port's own failure value is turned into kLineError, the one value callers of this method
    // test for.
    if (waiting == platform::SerialPort::kLineFailure)
        return LineFailed(m_port->LastError());
    return waiting;
}

int SerialDevice::Reset(int)
{
    if (IsOpen() && !m_port->ClearError())
        Log("The port's error state could not be cleared");
    m_cancelled = false;
    return 0;
}

// Five tenths ask for 500 ms, and a single wait is capped at 60,000 ms. Without an open port
// DelayTenths takes over, so a polling caller does not spin.
void SerialDevice::AwaitInput(int tenths)
{
    if (!IsOpen()) {
        DelayTenths(tenths);
        return;
    }
    // As long as any other pause of that length, so tests that shorten pauses shorten this too.
    const std::int64_t ms = platform::Pause::Length(tenths * 100);
    if (ms > 0)
        // The wait is the pause: input that ends it early is read later, as any other.
        static_cast<void>(
            m_port->WaitReadable(static_cast<int>(std::min<std::int64_t>(ms, 60'000))));
}

void SerialDevice::DumpCommState(Displayer* displayer)
{
    if (!displayer || !IsOpen())
        return;
    // Lines or settings that cannot be read are shown as default-made values, so the five lines
    // appear whatever the port answers.
    const platform::SerialPort::ModemLines lines
        = m_port->ReadModemLines().value_or(platform::SerialPort::ModemLines {});
    const platform::SerialPort::LineSettings settings
        = m_port->Settings().value_or(platform::SerialPort::LineSettings {});
    displayer->WriteString(Format("CTS %d  DSR %d   Ring %d   RcvLine %d", lines.clearToSend,
                               lines.dataSetReady, lines.ring, lines.carrierDetect),
        true);
    displayer->WriteString(Format("Baud  %ld ", static_cast<long>(settings.bitsPerSecond)), true);
    displayer->WriteString(Format("Parity  %d   OutCTS %d   OutDSR %d  ", settings.parityCheck,
                               settings.ctsOutputFlow, settings.dsrOutputFlow),
        true);
    displayer->WriteString(
        Format("DTR ctrl %d   sensitivity %d", settings.dtrControl, settings.dsrSensitivity), true);
    displayer->WriteString(Format("XOnOff Out %d  XonOff In %d   RTS %d", settings.xonXoffOutput,
                               settings.xonXoffInput, settings.rtsControl),
        true);
}

void SerialDevice::ReportFailure(int error)
{
    // Without m_verbose nothing is shown, and the caller learns of the failure from the return
    // value alone.
    if (!m_verbose)
        return;
    errno = error;
    if (m_statusDisplayer)
        m_statusDisplayer->ShowLastError();
    else
        ShowSystemError();
}

int SerialDevice::LineFailed(int error)
{
    Log("Line failed: " + std::to_string(error));
    m_cancelled = true;
    // Only this share of the port is dropped, without a Close; if someone else holds one, the port
    // object lives on.
    m_port.reset();
    return kLineError;
}

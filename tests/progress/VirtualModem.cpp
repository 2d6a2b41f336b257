/*
 * Simulates a modem and the server behind it on a virtual clock, so a program can dial, talk and
 * hang up without real waiting. Port::Write passes bytes to FromProgram, which takes them by mode
 * as commands, as the end of a dial or as call data queued in m_toServer. Update carries out what
 * has fallen due, and answers, server frames and noise gather in m_out for Read. Nothing happens
 * between calls to the port. NextEvent must know every timed step in Update, or WaitReadable would
 * jump past it. Ports and server hold references to the modem, which must outlive them.
 */
#include "VirtualModem.h"

#include "support/TestTime.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

namespace progresstest {

namespace {

// Only noise stops at this limit; answers and server frames are queued however full m_out is.
constexpr std::size_t kMostNoiseWaiting = 4096;
constexpr std::int64_t kDialPollMs = 25;

} // namespace

// Frames from the exchange enter m_out at once: lineRate slows only the bytes going to the server.
class VirtualModem::Server final : public ServerExchange::Peer {
public:
    explicit Server(VirtualModem& modem)
        : m_modem(modem)
    {
    }

    void SendFrame(const ServerExchange::Bytes& frame, const char*) override
    {
        m_modem.m_out.insert(m_modem.m_out.end(), frame.begin(), frame.end());
    }
    void RegistrationReceived(std::vector<ServerExchange::Bytes>) override
    {
        if (m_modem.m_setup.reply)
            exchange.Reply({});
    }
    void ExchangeFinished(ServerExchange::Outcome) override { }

    ServerExchange exchange { *this, ServerExchange::Settings {} };

private:
    VirtualModem& m_modem;
};

// Every port from Make() works on the same modem state, so closing one ends the call for all of
// them.
class VirtualModem::Port final : public platform::SerialPort {
public:
    explicit Port(VirtualModem& modem)
        : m_modem(modem)
    {
    }

    bool Open(std::string_view path) override
    {
        m_path = std::string(path);
        m_open = true;
        return true;
    }
    void Close() override
    {
        // A second close must not move m_closedAt to a later time.
        if (!m_open)
            return;
        m_open = false;
        m_modem.Closed();
    }
    bool IsOpen() const override { return m_open; }
    const std::string& Path() const override { return m_path; }
    int BytesWaiting() override { return m_open ? m_modem.Available() : 0; }
    int Read(std::uint8_t* buffer, int maximum) override
    {
        const int count = std::min(BytesWaiting(), std::max(maximum, 0));
        for (int i = 0; i < count; ++i) {
            buffer[i] = m_modem.m_out.front();
            m_modem.m_out.pop_front();
        }
        return count;
    }
    bool WaitReadable(int timeoutMs) override
    {
        if (!m_open)
            return false;
        const std::int64_t end = m_modem.Now() + std::max(timeoutMs, 0);
        while (BytesWaiting() == 0) {
            const std::int64_t now = m_modem.Now();
            if (now >= end)
                return false;
            // Jumps straight to the next event or the end of the wait: at 1000 with a timeout of
            // 500 and an event due at 1200, the clock moves 200. The minimum of 1 ms keeps the
            // loop from standing still.
            const std::int64_t next = std::min(end, m_modem.NextEvent().value_or(end));
            m_modem.m_time.Advance(std::max<std::int64_t>(next - now, 1));
        }
        return true;
    }
    bool Write(const std::uint8_t* bytes, int count, int) override
    {
        if (!m_open)
            return false;
        // A CONNECT already due must happen before the bytes are handled, or the first of them
        // would count as abandoning the dial.
        m_modem.Update();
        for (int i = 0; i < count; ++i)
            m_modem.FromProgram(bytes[i]);
        return true;
    }
    bool SetSpeed(int bitsPerSecond) override { return m_open && bitsPerSecond > 0; }
    std::optional<LineSettings> Settings() const override
    {
        if (!m_open)
            return std::nullopt;
        LineSettings settings;
        settings.bitsPerSecond = 9600;
        return settings;
    }
    std::optional<ModemLines> ReadModemLines() const override { return std::nullopt; }
    bool SetDtr(bool) override { return false; }
    bool ClearError() override { return m_open; }
    int LastError() const override { return m_open ? 0 : EBADF; }
    std::string LastErrorText() const override { return std::strerror(LastError()); }

private:
    VirtualModem& m_modem;
    std::string m_path;
    bool m_open = false;
};

VirtualModem::VirtualModem(testsupport::VirtualTime& time, Setup setup)
    : m_time(time)
    , m_setup(setup)
    , m_server(std::make_unique<Server>(*this))
{
}

// Defined here because unique_ptr needs the complete Server type to delete it, and the header only
// declares that class.
VirtualModem::~VirtualModem() = default;

std::shared_ptr<platform::SerialPort> VirtualModem::Make()
{
    return std::make_shared<Port>(*this);
}

std::int64_t VirtualModem::Now() const
{
    return m_time.Milliseconds();
}

// Times are those of writing, not of arrival at the server. Plus signs held back as a possible
// escape carry the time of the byte that released them.
std::string VirtualModem::DataSentFrom(std::int64_t atMs) const
{
    std::string sent;
    for (const auto& [at, byte] : m_data) {
        if (at >= atMs)
            sent.push_back(static_cast<char>(byte));
    }
    return sent;
}

void VirtualModem::Update()
{
    const std::int64_t now = Now();
    if (m_connectDue && *m_connectDue <= now)
        Connect();
    if (m_escapeDue && *m_escapeDue <= now) {
        m_escapeDue.reset();
        m_plus = 0;
        m_mode = Mode::Escaped;
        Answer("OK");
    }
    // Due times never decrease along the queue, so checking the front is enough.
    while (!m_toServer.empty() && m_toServer.front().due <= now) {
        const std::uint8_t byte = m_toServer.front().byte;
        m_toServer.pop_front();
        m_server->exchange.Feed(&byte, 1);
    }
    if (m_setup.chatterPerSecond > 0 && (m_mode == Mode::Online || m_mode == Mode::Escaped)) {
        // Whole milliseconds, at least 1: a rate of 300 gives a byte every 3 ms, and rates above
        // 1000 give no more than 1000 does.
        const std::int64_t each = std::max(1000 / m_setup.chatterPerSecond, 1);
        // Steps by whole intervals instead of jumping to now, so the remainder counts next time:
        // at 33 ms each, 100 ms yields 3 bytes and leaves 1 ms over.
        for (; m_noiseFrom + each <= now; m_noiseFrom += each) {
            if (m_out.size() < kMostNoiseWaiting)
                m_out.push_back(static_cast<std::uint8_t>(m_random() & 0xFF));
        }
    }
}

std::optional<std::int64_t> VirtualModem::NextEvent() const
{
    std::optional<std::int64_t> next;
    auto consider = [&next](std::int64_t at) { next = next ? std::min(*next, at) : at; };
    if (m_connectDue)
        consider(*m_connectDue);
    if (m_escapeDue)
        consider(*m_escapeDue);
    if (!m_toServer.empty())
        consider(m_toServer.front().due);
    if (m_setup.chatterPerSecond > 0 && (m_mode == Mode::Online || m_mode == Mode::Escaped))
        consider(m_noiseFrom + std::max(1000 / m_setup.chatterPerSecond, 1));
    return next;
}

int VirtualModem::Available()
{
    Update();
    // A dial is waited for in the event loop, not on the port: each quiet poll lets the
    // line service's poll interval pass.
    if (m_out.empty() && m_mode == Mode::Dialing && m_connectDue) {
        // Never overshoots the connection: with 10 ms left the clock moves 10, not 25, and the
        // second Update connects on time.
        m_time.Advance(std::min<std::int64_t>(kDialPollMs, *m_connectDue - Now()));
        Update();
    }
    return static_cast<int>(m_out.size());
}

void VirtualModem::FromProgram(std::uint8_t byte)
{
    const std::int64_t now = Now();
    const std::int64_t silence = now - m_lastIn;
    m_lastIn = now;
    if (m_mode == Mode::Dialing) {
        // Any character abandons a dial in progress.
        m_connectDue.reset();
        m_mode = Mode::Command;
        Answer("NO CARRIER");
        return;
    }
    if (m_mode == Mode::Online) {
        // The first plus needs guardMs of silence before it, the next two must follow sooner, and
        // silence must come after the third. With a guard of 1000, pluses at 5000, 5100 and 5200
        // bring OK at 6200.
        const bool opens = m_plus == 0 && silence >= m_setup.guardMs;
        const bool continues = m_plus > 0 && m_plus < 3 && silence < m_setup.guardMs;
        if (byte == '+' && !m_setup.ignoreEscape && (opens || continues)) {
            if (++m_plus == 3)
                m_escapeDue = now + m_setup.guardMs;
            return;
        }
        // Any other byte, even a fourth plus, cancels the escape, and the held pluses go ahead of
        // it as data: "+++" then "x" is sent as "+++x".
        m_escapeDue.reset();
        std::string data(static_cast<std::size_t>(m_plus), '+');
        m_plus = 0;
        data.push_back(static_cast<char>(byte));
        // m_data is not emptied between calls, so this fires for the first data of the modem's
        // life, not of each call.
        if (m_data.empty() && m_onFirstData)
            m_onFirstData();
        for (char c : data) {
            m_data.emplace_back(now, static_cast<std::uint8_t>(c));
            std::int64_t due = now;
            if (m_setup.lineRate > 0) {
                const std::int64_t last = m_toServer.empty() ? now : m_toServer.back().due;
                // Ten bits a byte, in whole milliseconds, queued behind the byte before: at 2400,
                // three bytes written together at 0 are due at 4, 8 and 12.
                due = std::max(now, last) + 10'000 / m_setup.lineRate;
            }
            m_toServer.push_back({ due, static_cast<std::uint8_t>(c) });
        }
        return;
    }
    if (byte == '\r') {
        CommandLine(std::exchange(m_line, {}));
    } else if (byte != '\n') {
        m_line.push_back(static_cast<char>(byte));
    }
}

void VirtualModem::CommandLine(const std::string& line)
{
    std::string upper = line;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t at = upper.find("AT");
    if (at == std::string::npos)
        return;
    const std::string commands = upper.substr(at + 2);
    // A D anywhere after AT dials, before any H is looked at. After an escape the call is still
    // up, so a D there does not dial and the line gets OK.
    if (commands.find('D') != std::string::npos && m_mode == Mode::Command) {
        m_mode = Mode::Dialing;
        // With a negative dialMs no connection is scheduled, and the modem stays in Dialing until
        // a byte arrives or the port closes.
        if (m_setup.dialMs >= 0)
            m_connectDue = Now() + m_setup.dialMs;
        return;
    }
    if (commands.find('H') != std::string::npos)
        EndCall();
    Answer("OK");
}

void VirtualModem::Answer(const std::string& words)
{
    const std::string text = "\r\n" + words + "\r\n";
    m_out.insert(m_out.end(), text.begin(), text.end());
}

void VirtualModem::Connect()
{
    m_connectDue.reset();
    m_mode = Mode::Online;
    // Noise counts from here, or the time before the call would come out as a burst.
    m_noiseFrom = Now();
    // Must be queued before Start(), so that the program reads CONNECT ahead of any server frame.
    Answer("CONNECT 2400");
    if (m_setup.server)
        m_server->exchange.Start();
}

void VirtualModem::EndCall()
{
    // Tested before the mode changes, and only for a call that is up, so closing the port after
    // ATH keeps the earlier time.
    if (m_mode == Mode::Online || m_mode == Mode::Escaped)
        m_callEndedAt = Now();
    m_mode = Mode::Command;
    m_connectDue.reset();
    m_escapeDue.reset();
    m_plus = 0;
    // Bytes still on their way to the server are lost with the call, while m_out stays readable
    // after ATH.
    m_toServer.clear();
    m_server->exchange.Stop();
}

void VirtualModem::Closed()
{
    m_closedAt = Now();
    // The line's close drops DTR, and the modem hangs up.
    EndCall();
    // Unread bytes must not greet the program when it opens a port again.
    m_out.clear();
}

} // namespace progresstest

/*
 * Plays the packet network's PAD as a state machine fed one byte at a time. Bytes gather into a
 * line, a carriage return hands it to the current state, and answers go back through the host. The
 * way leads from wake-up dots through identity and password to the active state, where a number
 * places a call. Placing it only sets a due time; the owner watches that and calls ConnectCall,
 * which hands the line over. The host and the options are held by reference and must outlive this
 * object.
 */
#include "brevant-line/X28Pad.h"

#include "brevant-line/PeerOptions.h"

#include <utility>

namespace peers {

namespace {

// Characters beyond this are dropped from the command but still echoed, and the shortened line is
// handled as usual.
constexpr std::size_t kMaxCommandLine = 200;

} // namespace

X28Pad::X28Pad(Host& host, const PeerOptions& options)
    : m_host(host)
    , m_options(options)
{
}

void X28Pad::Start()
{
    m_host.Record("pad start");
    m_state = State::Asleep;
    m_line.clear();
    // A SET from an earlier session does not carry over.
    m_echo = m_options.padEcho;
}

void X28Pad::Stop()
{
    m_state = State::Off;
    m_callDue.reset();
}

void X28Pad::Byte(std::uint8_t byte)
{
    // Echo on, what the program types comes back to it, secrets included.
    if (m_echo) {
        const Bytes echo = byte == '\r' ? Bytes { '\r', '\n' } : Bytes { byte };
        m_host.ToLine(echo);
    }
    if (byte == '\r') {
        // The buffer is emptied before the line is handled, so the next one starts clean whatever
        // the handler does.
        Line(std::exchange(m_line, {}));
    } else if (byte != '\n' && m_line.size() < kMaxCommandLine) {
        m_line.push_back(static_cast<char>(byte));
    }
}

void X28Pad::Line(const std::string& line)
{
    m_host.Record("pad-in " + Printable(line));
    switch (m_state) {
    case State::Asleep:
        // One dot or more wakes it; an empty line or "..x" gets no answer.
        if (!line.empty() && line.find_first_not_of('.') == std::string::npos) {
            m_state = State::AwaitIdentity;
            Answer("banner", "\r\n" + m_options.padBanner + "\r\n");
        }
        return;
    case State::AwaitIdentity:
        if (line.rfind("NUI ", 0) != 0) {
            Answer(nullptr, "\r\nERR\r\n");
        } else if (line.substr(4) == m_options.padIdentity) {
            m_state = State::AwaitPassword;
            Answer("prompt", "\r\nNUI password: ");
        } else {
            // The state stays, so the program may try another identity at once.
            m_host.Record("pad-refused identity");
            Answer(nullptr, "\r\nERR NUI UNKNOWN\r\n");
        }
        return;
    case State::AwaitPassword:
        if (line == m_options.padPassword) {
            m_state = State::Active;
            Answer("active", "\r\nNUI active\r\n");
        } else {
            // A wrong password starts the identification again, as a real PAD does.
            m_host.Record("pad-refused password");
            m_state = State::AwaitIdentity;
            Answer(nullptr, "\r\nERR NUI REFUSED\r\n");
        }
        return;
    case State::Active:
        Command(line);
        return;
    // While a call is being placed, a line is recorded and otherwise ignored.
    case State::Off:
    case State::Calling:
    case State::Connected:
        return;
    }
}

void X28Pad::Command(const std::string& line)
{
    if (line.rfind("PROF ", 0) == 0 || line.rfind("SET ", 0) == 0) {
        m_host.Record("pad-param " + Printable(line));
        // X.3 parameter 2 is the PAD's echo.
        const std::string settings = "," + line.substr(line.find(' ') + 1) + ",";
        // The added commas make only whole settings match: "12:0" becomes ",12:0,", which does not
        // hold ",2:0,". If a line has both values, off wins. PROF lines are acknowledged but
        // change nothing here.
        if (line.rfind("SET ", 0) == 0 && settings.find(",2:0,") != std::string::npos)
            m_echo = false;
        else if (line.rfind("SET ", 0) == 0 && settings.find(",2:1,") != std::string::npos)
            m_echo = true;
        Answer(nullptr, "\r\n" + Printable(line) + " OK\r\n");
    } else if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
        Call(line);
    } else {
        Answer(nullptr, "\r\nERR\r\n");
    }
}

void X28Pad::Call(const std::string& address)
{
    if (address != m_options.padAddress) {
        // Clear indication: the number is not obtainable.
        m_host.Record("pad-call " + address + " cleared");
        Answer(nullptr, "\r\nCLR NP\r\n");
        return;
    }
    m_host.Record("pad-call " + address);
    m_state = State::Calling;
    m_callDue = m_host.Now() + m_host.Scaled(m_options.padCallDelayMs);
}

void X28Pad::ConnectCall()
{
    m_callDue.reset();
    // Set before the host is told, so PassesThrough is already true inside PadConnected.
    m_state = State::Connected;
    Answer("connected", "\r\n" + m_options.padAddress + " connected\r\n");
    m_host.Record("pad handover");
    m_host.PadConnected();
}

void X28Pad::Answer(const char* what, const std::string& text)
{
    // Leaving an answer out does not hold back the state change, which the callers make first.
    // Answers without a name cannot be left out.
    if (what && m_options.padOmit.count(what) != 0) {
        m_host.Record(std::string("pad-omitted ") + what);
        return;
    }
    m_host.Record("pad-out " + Printable(text));
    m_host.ToLine(Bytes(text.begin(), text.end()));
}

} // namespace peers

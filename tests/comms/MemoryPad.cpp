/*
 * Plays the PAD's side of a serial line, so that login and dialling code can be tested without
 * hardware. Bytes written to a port are gathered into lines, and each finished line moves one
 * state machine from waking through identity and password to a call. Replies collect in a buffer
 * that the port's reads drain. No thread is involved: replies are made inside the write, and a
 * delayed call connects when a later read or wait finds its time reached. All ports made here
 * share the one pad's state, so the pad must outlive them.
 */
#include "comms/MemoryPad.h"

#include "support/MemoryPort.h"
#include "support/TestTime.h"

#include <cstring>
#include <utility>

namespace commstest {

class MemoryPad::Port final : public testsupport::MemoryPort {
public:
    explicit Port(MemoryPad& pad)
        : m_pad(pad)
    {
    }

    bool WaitReadable(int timeoutMs) override
    {
        // A call that connects within the wait ends it then.
        const std::int64_t now = m_pad.m_time.Milliseconds();
        // With a call due at 4000 and the clock at 2000, a wait of 2500 advances it by 2000 only,
        // while a wait of 1500 falls short and goes to the quiet-line wait.
        if (IsOpen() && m_pad.m_callDue && *m_pad.m_callDue <= now + std::max(timeoutMs, 0)) {
            m_pad.m_time.Advance(*m_pad.m_callDue - now);
            return BytesWaiting() != 0;
        }
        return WaitOnQuietLine(m_pad.m_time, timeoutMs);
    }

    bool Write(const std::uint8_t* bytes, int count, int) override
    {
        if (!IsOpen())
            return false;
        for (int i = 0; i < count; ++i)
            m_pad.Byte(static_cast<char>(bytes[i]));
        return true;
    }

protected:
    int Available() override
    {
        // A due call is turned into text first, so that its message is counted in this same look.
        m_pad.Connect();
        return static_cast<int>(m_pad.m_audible.size());
    }
    void Take(std::uint8_t* buffer, int count) override
    {
        // The count must not exceed what Available reported, since the copy isn't checked here.
        std::memcpy(buffer, m_pad.m_audible.data(), static_cast<std::size_t>(count));
        m_pad.m_audible.erase(0, static_cast<std::size_t>(count));
    }

private:
    MemoryPad& m_pad;
};

MemoryPad::MemoryPad(testsupport::VirtualTime& time, Options options)
    : m_time(time)
    , m_options(std::move(options))
    , m_use(std::make_unique<platform::ScopedService<platform::SerialPorts>>(*this))
{
}

MemoryPad::~MemoryPad() = default;

std::shared_ptr<platform::SerialPort> MemoryPad::Make()
{
    return std::make_shared<Port>(*this);
}

std::vector<std::string> MemoryPad::Heard() const
{
    std::vector<std::string> heard;
    for (const std::string& line : m_record) {
        if (line.rfind("pad-in ", 0) == 0)
            heard.push_back(line);
    }
    return heard;
}

void MemoryPad::Byte(char byte)
{
    // Echo on, what the program types comes back to it, secrets included.
    if (m_echo && m_state != State::Connected)
        m_audible += byte == '\r' ? std::string("\r\n") : std::string(1, byte);
    // The buffer is emptied as the line is handed over, so the next byte starts a new one. Line
    // feeds are dropped, so "\r\n" ends one line, not two.
    if (byte == '\r')
        Line(std::exchange(m_line, {}));
    else if (byte != '\n')
        m_line.push_back(byte);
}

void MemoryPad::Line(const std::string& line)
{
    m_record.push_back("pad-in " + line);
    switch (m_state) {
    case State::Asleep:
        // The search also finds nothing in an empty line, so emptiness is tested separately: "."
        // or "..." wakes the pad, a bare return doesn't.
        if (!line.empty() && line.find_first_not_of('.') == std::string::npos) {
            m_state = State::AwaitIdentity;
            Answer("banner", "\r\n" + m_options.banner + "\r\n");
        }
        return;
    case State::AwaitIdentity:
        if (line == "NUI " + m_options.identity) {
            m_state = State::AwaitPassword;
            Answer("prompt", "\r\nNUI password: ");
        } else {
            m_record.push_back("pad-refused identity");
            Answer(nullptr, "\r\nERR NUI UNKNOWN\r\n");
        }
        return;
    case State::AwaitPassword:
        // A wrong password starts the identification again, as a real PAD does.
        m_state = line == m_options.password ? State::Active : State::AwaitIdentity;
        if (m_state == State::Active)
            Answer("active", "\r\nNUI active\r\n");
        else
            m_record.push_back("pad-refused password");
        return;
    case State::Active:
        ActiveLine(line);
        return;
    case State::Connected:
        return;
    }
}

void MemoryPad::ActiveLine(const std::string& line)
{
    if (line.rfind("PROF ", 0) == 0 || line.rfind("SET ", 0) == 0) {
        // X.3 parameter 2 is the PAD's echo.
        const std::string settings = "," + line.substr(line.find(' ') + 1) + ",";
        if (line.rfind("SET ", 0) == 0 && settings.find(",2:0,") != std::string::npos)
            m_echo = false;
        Answer(nullptr, "\r\n" + line + " OK\r\n");
    } else if (line == m_options.address) {
        m_state = State::Connected;
        m_callDue = m_time.Milliseconds() + m_options.callDelayMs;
        // With no delay the call is already due, so it connects within this write.
        Connect();
    } else {
        Answer(nullptr, "\r\nCLR NP\r\n");
    }
}

void MemoryPad::Connect()
{
    if (!m_callDue || *m_callDue > m_time.Milliseconds())
        return;
    // Clearing the due time makes each call connect once, however often reads ask.
    m_callDue.reset();
    Answer("connected", "\r\n" + m_options.address + " connected\r\n");
    m_record.push_back("pad handover");
}

void MemoryPad::Answer(const char* what, const std::string& text)
{
    // Callers change state before answering, so an omitted answer leaves the program uninformed
    // while the pad has still moved on. Replies passed with a null name can't be omitted.
    if (what && m_options.omit.count(what) != 0) {
        m_record.push_back(std::string("pad-omitted ") + what);
        return;
    }
    m_audible += text;
}

} // namespace commstest

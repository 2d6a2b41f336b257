#include "support/MemoryLine.h"

#include "support/TestTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testsupport {

class MemoryLine::Port final : public platform::SerialPort {
public:
    explicit Port(MemoryLine& line)
        : m_line(line)
    {
    }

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
        if (!m_open)
            return 0;
        const int available = m_line.Available();
        if (available < 0) {
            m_lastError = EIO;
            m_open = false;
        }
        return available;
    }

    int Read(std::uint8_t* buffer, int maximum) override
    {
        const int available = BytesWaiting();
        if (available < 0)
            return kLineFailure;
        const std::size_t count = std::min(
            static_cast<std::size_t>(available), static_cast<std::size_t>(std::max(maximum, 0)));
        std::memcpy(buffer, m_line.m_audible.data(), count);
        m_line.m_audible.erase(0, count);
        return static_cast<int>(count);
    }

    bool WaitReadable(int timeoutMs) override
    {
        if (!m_open)
            return false;
        if (BytesWaiting() != 0)
            return true;
        m_line.m_time.Advance(std::max(timeoutMs, 0));
        return false;
    }

    bool Write(const std::uint8_t* bytes, int count, int) override
    {
        if (!m_open)
            return false;
        m_line.m_written.append(
            reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(count, 0)));
        m_line.NextTurn();
        return true;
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
    // The far end has no modem lines: carrier is never reported, so only bytes end a call.
    std::optional<ModemLines> ReadModemLines() const override { return std::nullopt; }
    bool SetDtr(bool) override { return m_open; }
    bool ClearError() override { return m_open; }
    int LastError() const override { return m_lastError; }
    std::string LastErrorText() const override
    {
        return m_lastError ? std::strerror(m_lastError) : std::string();
    }

private:
    MemoryLine& m_line;
    std::string m_path;
    bool m_open = false;
    int m_lastError = 0;
};

MemoryLine::MemoryLine(VirtualTime& time)
    : m_time(time)
{
}

MemoryLine::~MemoryLine() = default;

void MemoryLine::Load(std::string_view turns, int chunk, AtTheEnd end)
{
    m_turns.clear();
    while (true) {
        const std::size_t mark = turns.find(kTurnMark);
        m_turns.emplace_back(turns.substr(0, mark));
        if (mark == std::string_view::npos)
            break;
        turns.remove_prefix(mark + kTurnMark.size());
    }
    m_nextTurn = 0;
    m_audible.clear();
    m_chunk = static_cast<std::size_t>(std::max(chunk, 1));
    m_quiet = false;
    m_end = end;
    m_written.clear();
}

std::shared_ptr<platform::SerialPort> MemoryLine::Make()
{
    return std::make_shared<Port>(*this);
}

void MemoryLine::NextTurn()
{
    if (m_nextTurn < m_turns.size())
        m_audible += m_turns[m_nextTurn++];
}

int MemoryLine::Available()
{
    if (m_audible.empty() && m_nextTurn < m_turns.size()) {
        // One quiet poll, then the far end speaks on its own.
        if (!m_quiet) {
            m_quiet = true;
            return 0;
        }
        NextTurn();
    }
    m_quiet = false;
    if (m_audible.empty())
        return m_end == AtTheEnd::StayQuiet ? 0 : -1;
    return static_cast<int>(std::min(m_audible.size(), m_chunk));
}

} // namespace testsupport

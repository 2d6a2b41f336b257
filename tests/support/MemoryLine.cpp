/*
 * Plays the far end of a serial line from a prepared list of turns. Load splits the text, NextTurn
 * adds one turn to the audible bytes, and Port hands those to the reader. All ports from Make
 * share the state of their one MemoryLine, so none may be used after it is gone.
 */
#include "support/MemoryLine.h"

#include "support/MemoryPort.h"
#include "support/TestTime.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

class MemoryLine::Port final : public MemoryPort {
public:
    explicit Port(MemoryLine& line)
        : m_line(line)
    {
    }

    int Available() override { return m_line.Available(); }

    void Take(std::uint8_t* buffer, int count) override
    {
        std::memcpy(buffer, m_line.m_audible.data(), static_cast<std::size_t>(count));
        m_line.m_audible.erase(0, static_cast<std::size_t>(count));
    }

    bool WaitReadable(int timeoutMs) override { return WaitOnQuietLine(m_line.m_time, timeoutMs); }

    bool Write(const std::uint8_t* bytes, int count, int) override
    {
        if (!IsOpen())
            return false;
        m_line.m_written.append(
            reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(count, 0)));
        // The next turn is added behind whatever is still unread.
        m_line.NextTurn();
        return true;
    }

private:
    MemoryLine& m_line;
};

MemoryLine::MemoryLine(VirtualTime& time)
    : m_time(time)
{
}

MemoryLine::~MemoryLine() = default;

// "A~~~B" becomes the turns "A" and "B"; text without a mark is a single turn. A chunk below 1 is
// raised to 1, as readers could otherwise take nothing.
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

// After Load("OK", 1) the first poll gives 0 and the second gives 1: both bytes are audible by
// then, but the chunk limits what is offered.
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

// The serial port of the fuzzing build: the platform's port interface over the turns of
// memoryline, linked in place of the system's port. Any path opens; what is written goes
// nowhere but is counted.
#include "MemoryLine.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace memoryline {

namespace {

struct Line {
    std::vector<std::string> turns;
    std::size_t nextTurn = 0;
    std::string audible;
    std::size_t chunk = 1;
    bool quiet = false;
    std::size_t written = 0;
};

Line& State()
{
    static Line line;
    return line;
}

void NextTurn()
{
    Line& line = State();
    if (line.nextTurn < line.turns.size())
        line.audible += line.turns[line.nextTurn++];
}

// The bytes a reader may take now; -1 once the far end has said everything and gone.
int Available()
{
    Line& line = State();
    if (line.audible.empty() && line.nextTurn < line.turns.size()) {
        // One quiet poll, then the far end speaks on its own.
        if (!line.quiet) {
            line.quiet = true;
            return 0;
        }
        NextTurn();
    }
    line.quiet = false;
    if (line.audible.empty())
        return -1;
    return static_cast<int>(std::min(line.audible.size(), line.chunk));
}

} // namespace

void Load(const std::uint8_t* bytes, std::size_t size, int chunk)
{
    Line line;
    std::string_view rest(reinterpret_cast<const char*>(bytes), size);
    while (true) {
        const std::size_t mark = rest.find(kTurnMark);
        line.turns.emplace_back(rest.substr(0, mark));
        if (mark == std::string_view::npos)
            break;
        rest.remove_prefix(mark + kTurnMark.size());
    }
    line.chunk = static_cast<std::size_t>(std::max(chunk, 1));
    State() = std::move(line);
}

std::size_t Written()
{
    return State().written;
}

} // namespace memoryline

namespace platform {

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(std::string_view path)
{
    m_path = std::string(path);
    m_fd = 1;
    m_lastError = 0;
    return true;
}

void SerialPort::Close()
{
    m_fd = -1;
}

bool SerialPort::IsOpen() const
{
    return m_fd >= 0;
}

int SerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    const int available = memoryline::Available();
    if (available < 0)
        FailLine(EIO);
    return available;
}

int SerialPort::Read(std::uint8_t* buffer, int maximum)
{
    const int available = BytesWaiting();
    if (available < 0)
        return kLineFailure;
    auto& audible = memoryline::State().audible;
    const std::size_t count = std::min(
        static_cast<std::size_t>(available), static_cast<std::size_t>(std::max(maximum, 0)));
    std::memcpy(buffer, audible.data(), count);
    audible.erase(0, count);
    return static_cast<int>(count);
}

bool SerialPort::WaitReadable(int timeoutMs)
{
    if (!IsOpen())
        return false;
    if (BytesWaiting() != 0)
        return true;
    // A quiet line: the wait runs out, on the program's clock.
    Clock::AdvanceTestMilliseconds(std::max(timeoutMs, 0));
    return false;
}

bool SerialPort::Write(const std::uint8_t*, int count, int)
{
    if (!IsOpen())
        return false;
    memoryline::State().written += static_cast<std::size_t>(std::max(count, 0));
    memoryline::NextTurn();
    return true;
}

bool SerialPort::SetSpeed(int bitsPerSecond)
{
    return IsOpen() && bitsPerSecond > 0;
}

std::optional<SerialPort::LineSettings> SerialPort::Settings() const
{
    if (!IsOpen())
        return std::nullopt;
    LineSettings settings;
    settings.bitsPerSecond = 9600;
    settings.dtrControl = 1;
    return settings;
}

// The fuzzed far end has no modem lines: carrier is never reported, so only bytes end a call.
void SerialPort::SetTestModemLines(ModemLinesHook) { }

std::optional<SerialPort::ModemLines> SerialPort::ReadModemLines() const
{
    return std::nullopt;
}

bool SerialPort::SetDtr(bool)
{
    return IsOpen();
}

bool SerialPort::ClearError()
{
    return IsOpen();
}

std::string SerialPort::LastErrorText() const
{
    return m_lastError ? std::strerror(m_lastError) : std::string();
}

void SerialPort::Fail(int error)
{
    m_lastError = error;
}

void SerialPort::FailLine(int error)
{
    Fail(error);
    Close();
}

} // namespace platform

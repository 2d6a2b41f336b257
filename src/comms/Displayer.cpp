/*
 * Funnels text of several shapes into one paced path: the string, length-prefixed and number forms
 * end in Write, which waits out the interval, hands over to WriteOut and stamps the time. WriteNow
 * shares WriteOut and the stamp but skips the wait, and WriteChar goes straight to Output without
 * touching the stamp. Clear and Output come from the derived class, which keeps the timing and
 * clear-first rules out of the sinks.
 */
#include "comms/Displayer.h"

#include "platform/Clock.h"
#include "platform/Pause.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::int64_t kMillisecondsPerTenth = 100;

} // namespace

Displayer::~Displayer() = default;

std::optional<std::int64_t> Displayer::WaitForInterval() const
{
    if (m_minInterval == 0 || !m_lastWrite)
        return std::nullopt;
    // With an interval of 5 and a last write at 10000 ms, the due time is 10500: at 10200 the
    // pause asked for is 300 ms, and from 10500 on there is none.
    const std::int64_t due = *m_lastWrite + m_minInterval * kMillisecondsPerTenth;
    const std::int64_t remaining = due - platform::Clock::Milliseconds();
    if (remaining > 0)
        platform::Pause::Milliseconds(remaining);
    return due;
}

std::int64_t Displayer::ReadyAt() const
{
    // The smallest value lies before any clock reading, so a caller can compare the result with
    // the clock without a special case.
    if (m_minInterval == 0 || !m_lastWrite)
        return std::numeric_limits<std::int64_t>::min();
    return *m_lastWrite + m_minInterval * kMillisecondsPerTenth;
}

void Displayer::WriteOut(const char* text, std::size_t length, bool lineEnd)
{
    if (m_clearFirst)
        Clear();
    Output(text, length);
    // With clear-first each text stands alone, so there is no following line to separate it from.
    if (lineEnd && !m_clearFirst)
        Output(kLineEnd.data(), kLineEnd.size());
}

void Displayer::Write(const char* text, std::size_t length, bool lineEnd)
{
    if (!m_enabled)
        return;
    const std::optional<std::int64_t> due = WaitForInterval();
    WriteOut(text, length, lineEnd);
    // A shortened test pause leaves the clock short of the due time; the interval still counts
    // as served, so the next write keeps its distance from this one.
    const std::int64_t now = platform::Clock::Milliseconds();
    m_lastWrite = due ? std::max(now, *due) : now;
}

void Displayer::WriteNow(std::string_view text, bool lineEnd)
{
    if (!m_enabled)
        return;
    WriteOut(text.data(), text.size(), lineEnd);
    m_lastWrite = platform::Clock::Milliseconds();
}

void Displayer::WritePString(const unsigned char* text, bool lineEnd)
{
    if (!text)
        return;
    // The length byte is unsigned, so lengths of 128 to 255 stay positive.
    Write(reinterpret_cast<const char*>(text + 1), text[0], lineEnd);
}

void Displayer::WriteString(std::string_view text, bool lineEnd)
{
    Write(text.data(), text.size(), lineEnd);
}

void Displayer::WriteChar(char c)
{
    Output(&c, 1);
}

void Displayer::WriteNumber(std::int64_t n)
{
    WriteString(std::to_string(n), true);
}

bool Displayer::SetClearFirst(bool clearFirst)
{
    return std::exchange(m_clearFirst, clearFirst);
}

bool Displayer::SetEnabled(bool enabled)
{
    return std::exchange(m_enabled, enabled);
}

int Displayer::ShowLastError()
{
    // Taken first: writing may itself touch errno.
    const int code = errno;
    WriteString(std::generic_category().message(code), true);
    return code;
}

std::uint16_t Displayer::SetMinInterval(std::uint16_t tenths)
{
    return std::exchange(m_minInterval, tenths);
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

/// Anything that accepts progress or diagnostic text. Writers go through Write and never know
/// which sink they have; each sink supplies only Clear and the raw Output.
class Displayer {
public:
    Displayer() = default;
    virtual ~Displayer();
    Displayer(const Displayer&) = delete;
    Displayer& operator=(const Displayer&) = delete;

    virtual void Clear() = 0;
    /// Honours enabled, the minimum interval and clear-first; a line end is "\r\n".
    virtual void Write(const char* text, std::size_t length, bool lineEnd);
    /// Writes a string whose first byte is its length; null writes nothing.
    virtual void WritePString(const unsigned char* text, bool lineEnd);
    virtual void WriteString(std::string_view text, bool lineEnd);
    /// Writes at once, without waiting for the minimum interval: the answer to the user's own
    /// action. The next write keeps its distance from this one.
    void WriteNow(std::string_view text, bool lineEnd);
    /// Outputs the character at once, whatever enabled, clear-first and the interval say.
    virtual void WriteChar(char c);
    /// The number in decimal, with a line end.
    virtual void WriteNumber(std::int64_t n);
    virtual bool SetClearFirst(bool clearFirst);
    virtual bool SetEnabled(bool enabled);
    /// Writes the system's text for errno with a line end and returns errno.
    virtual int ShowLastError();
    /// The least time from the end of one write to the next, in tenths of a second; 0 for none.
    virtual std::uint16_t SetMinInterval(std::uint16_t tenths);
    virtual void Output(const char* text, std::size_t length) = 0;

    [[nodiscard]] bool IsEnabled() const { return m_enabled; }
    std::uint16_t MinInterval() const { return m_minInterval; }
    /// The process clock, in milliseconds, when the last write ended; nothing before the first.
    [[nodiscard]] std::optional<std::int64_t> LastWriteTime() const { return m_lastWrite; }
    /// The process clock, in milliseconds, from which a write no longer waits for the interval.
    [[nodiscard]] std::int64_t ReadyAt() const;

private:
    // Returns the earliest time this write may count as done.
    [[nodiscard]] std::optional<std::int64_t> WaitForInterval() const;
    void WriteOut(const char* text, std::size_t length, bool lineEnd);

    bool m_enabled = true;
    bool m_clearFirst = false;
    std::uint16_t m_minInterval = 0;
    std::optional<std::int64_t> m_lastWrite;
};

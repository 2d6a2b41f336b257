#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// A text input stream over bytes in memory, read in place. Once the end-of-input or the
/// failure flag is set, every later read does nothing: the stream has failed.
class NimStrStream {
public:
    static constexpr int kEnd = -1;

    /// What a read did beyond what it returns, for a script checker to report; the reads
    /// behave the same whether anyone listens.
    enum class Note { NumberUnreadable, NumberClamped, TextCut, TagShort, TagLong, OctalNumber };
    class Observer {
    public:
        virtual ~Observer() = default;
        /// position: where the value being read begins; limit: the buffer of a cut text.
        virtual void Noted(Note note, std::size_t position, int limit) = 0;
    };

    /// Reads the bytes in place; they must outlive the stream.
    NimStrStream(const char* data, std::size_t size);
    explicit NimStrStream(std::string_view view);
    /// Owns a copy of the text (rule texts, server script text).
    static NimStrStream Owning(std::string text);

    NimStrStream(NimStrStream&& other) noexcept;
    NimStrStream& operator=(NimStrStream&& other) noexcept;
    NimStrStream(const NimStrStream&) = delete;
    NimStrStream& operator=(const NimStrStream&) = delete;

    [[nodiscard]] bool good() const { return !m_eof && !m_fail; }
    [[nodiscard]] bool eof() const { return m_eof; }
    [[nodiscard]] bool fail() const { return m_fail; }
    void setFail() { m_fail = true; }
    std::size_t position() const { return m_pos; }
    std::size_t size() const { return m_view.size(); }
    std::string_view text() const { return m_view; }

    /// The 1-based line of a position (line feeds before it, plus one).
    std::size_t LineAt(std::size_t position) const;
    std::size_t Line() const { return LineAt(m_pos); }

    void SetObserver(Observer* observer) { m_observer = observer; }
    void Notify(Note note, std::size_t position, int limit = 0) const
    {
        if (m_observer)
            m_observer->Noted(note, position, limit);
    }

    /// The next byte without consuming it, or kEnd when the stream has failed or is at its end.
    [[nodiscard]] int Peek() const;
    /// Consumes and returns one byte; at the end sets the end-of-input flag and returns kEnd.
    int Get();
    /// Puts back the last n bytes read, as long as the stream is still good.
    void Unget(std::size_t n);

    /// ReadLine with a chosen delimiter; a carriage return is trimmed only for line feeds.
    bool GetLine(std::string& out, int limit, char delimiter);

private:
    std::string m_owned;
    std::string_view m_view;
    std::size_t m_pos = 0;
    bool m_eof = false;
    bool m_fail = false;
    Observer* m_observer = nullptr;
    // Line counting resumes from the last position asked about.
    mutable std::size_t m_linePos = 0;
    mutable std::size_t m_lineCount = 1;
};

[[nodiscard]] bool IsScriptWhite(int c);

// The readers give false where the stream fails; the stream keeps that state, so callers read a
// whole line and then look at good(), and a reader's result may be left unread.
/// A word up to the next white space, after skipping white space; at most limit-1 bytes are
/// kept (the rest of an overlong word is dropped).
bool ReadWord(NimStrStream& in, std::string& out, int limit = 100);
bool ReadInt(NimStrStream& in, std::int32_t& out);
bool ReadShort(NimStrStream& in, std::int16_t& out);
/// Exactly four bytes as they stand, then white space including line ends is skipped.
bool ReadTagText(NimStrStream& in, std::string& out);
/// Up to limit-1 bytes of the line; the line feed is consumed when reached within the limit.
bool ReadLine(NimStrStream& in, std::string& out, int limit);
void SkipWhite(NimStrStream& in);
/// Discards up to and including the next '>', at most 1000 bytes.
void SkipToMarker(NimStrStream& in);

/// Trailing carriage returns, line feeds and spaces (not tabs) are removed.
void TrimTrailing(std::string& text);
/// "\xHH" becomes the byte HH; returns the number of bytes left.
std::size_t UnescapeHex(std::string& text);
/// True for "_" alone, possibly followed by a carriage return: the script's empty text.
[[nodiscard]] bool IsEmptyMark(std::string_view text);

/// Position of the first entry equal to word (byte for byte), or -1.
template <typename Table> int FindStringIndex(std::string_view word, const Table& table)
{
    int i = 0;
    for (const auto& entry : table) {
        if (std::string_view(entry) == word)
            return i;
        ++i;
    }
    return -1;
}

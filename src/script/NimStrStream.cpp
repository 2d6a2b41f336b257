#include "script/NimStrStream.h"

#include <algorithm>
#include <limits>
#include <utility>

NimStrStream::NimStrStream(const char* data, std::size_t size)
    : m_view(data, size)
{
}

NimStrStream::NimStrStream(std::string_view view)
    : m_view(view)
{
}

NimStrStream NimStrStream::Owning(std::string text)
{
    NimStrStream s(std::string_view {});
    s.m_owned = std::move(text);
    // The view is taken after the text has reached its final string; a short string's bytes lie
    // inside the string object, so an earlier view would point at the old place.
    s.m_view = s.m_owned;
    return s;
}

NimStrStream::NimStrStream(NimStrStream&& other) noexcept
{
    *this = std::move(other);
}

NimStrStream& NimStrStream::operator=(NimStrStream&& other) noexcept
{
    // Without this check, self-assignment would empty the stream, because the source's view is
    // cleared at the end.
    if (this == &other)
        return *this;
    // A view into another stream's own copy must follow the copy.
    bool ownsText = other.m_view.data() == other.m_owned.data();
    m_owned = std::move(other.m_owned);
    m_view = ownsText ? std::string_view(m_owned) : other.m_view;
    m_pos = other.m_pos;
    m_eof = other.m_eof;
    m_fail = other.m_fail;
    m_observer = other.m_observer;
    m_linePos = other.m_linePos;
    m_lineCount = other.m_lineCount;
    other.m_view = {};
    other.m_pos = 0;
    return *this;
}

std::size_t NimStrStream::LineAt(std::size_t position) const
{
    position = std::min(position, m_view.size());
    if (position < m_linePos) {
        m_linePos = 0;
        m_lineCount = 1;
    }
    for (; m_linePos < position; ++m_linePos) {
        if (m_view[m_linePos] == '\n')
            ++m_lineCount;
    }
    return m_lineCount;
}

int NimStrStream::Peek() const
{
    if (!good() || m_pos >= m_view.size())
        return kEnd;
    // The cast keeps byte 0xFF at 255 instead of -1, which would look like kEnd.
    return static_cast<unsigned char>(m_view[m_pos]);
}

int NimStrStream::Get()
{
    if (!good())
        return kEnd;
    // Consuming the last byte leaves the stream good; the flag is set by the next Get after it.
    if (m_pos >= m_view.size()) {
        m_eof = true;
        return kEnd;
    }
    return static_cast<unsigned char>(m_view[m_pos++]);
}

void NimStrStream::Unget(std::size_t n)
{
    if (good())
        m_pos = n > m_pos ? 0 : m_pos - n;
}

bool NimStrStream::GetLine(std::string& out, int limit, char delimiter)
{
    out.clear();
    if (!good()) {
        return false;
    }
    // Nothing left to read sets both flags and returns false, while an empty line returns true
    // with an empty result.
    if (m_pos >= m_view.size()) {
        m_eof = true;
        m_fail = true;
        return false;
    }
    std::size_t room = limit > 1 ? static_cast<std::size_t>(limit - 1) : 0;
    std::size_t start = m_pos;
    while (out.size() < room) {
        // A last line without a delimiter is still delivered: the end flag is set, the failure
        // flag is not, and the result is true.
        if (m_pos >= m_view.size()) {
            m_eof = true;
            break;
        }
        char c = m_view[m_pos++];
        if (c == delimiter)
            break;
        out.push_back(c);
        // A line exactly as long as the limit still gives up its delimiter.
        if (out.size() == room && m_pos < m_view.size() && m_view[m_pos] == delimiter)
            ++m_pos;
    }
    // The rest of a cut line stays unread for the next read: "abcdef" with limit 4 gives "abc" and
    // leaves "def". A delimiter just consumed or coming next means nothing was lost, so no note is
    // sent.
    if (out.size() == room && m_pos < m_view.size() && m_view[m_pos - 1] != delimiter
        && m_view[m_pos] != delimiter && !(delimiter == '\n' && m_view[m_pos] == '\r'))
        Notify(Note::TextCut, start, limit);
    // The carriage return is removed after the limit has been applied, so it takes up one byte of
    // the room.
    if (delimiter == '\n' && !out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

bool IsScriptWhite(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Line feeds count as white space, so this can move on to later lines. Running into the end sets
// the end-of-input flag, which SkipToValue turns into a failure and NextKeyword treats as the end
// of the script.
void SkipWhite(NimStrStream& in)
{
    while (in.good()) {
        int c = in.Peek();
        if (c == NimStrStream::kEnd) {
            in.Get(); // sets the end-of-input flag
            return;
        }
        if (!IsScriptWhite(c))
            return;
        in.Get();
    }
}

namespace {

// White space is skipped first; at the end of input the read fails.
bool SkipToValue(NimStrStream& in)
{
    if (!in.good())
        return false;
    SkipWhite(in);
    if (!in.good()) {
        // The failure flag separates "no value found" from a value that ends on the last byte,
        // which sets just the end-of-input flag.
        in.setFail();
        return false;
    }
    return true;
}

int DigitValue(int c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base gives -1, and so does kEnd; both stop the digit loop in
    // ReadNumber.
    return v >= 0 && v < base ? v : -1;
}

// Reads a signed number in base 8, 10 or 16 as the script writes it; false when no digit
// could be read (the collected characters are then put back).
bool ReadNumber(NimStrStream& in, long long& value, std::size_t& start)
{
    constexpr int kMaxChars = 15;
    value = 0;
    if (!SkipToValue(in))
        return false;
    start = in.position();
    int collected = 0;
    bool negative = false;
    int c = in.Peek();
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.Get();
        ++collected;
    }
    int base = 10;
    std::size_t consumed = static_cast<std::size_t>(collected);
    int digits = 0;
    if (in.Peek() == '0') {
        in.Get();
        ++consumed;
        int next = in.Peek();
        if (next == 'x' || next == 'X') {
            in.Get();
            ++consumed;
            base = 16;
        } else {
            base = 8;
            ++digits;
            ++collected;
        }
    }
    unsigned long long magnitude = 0;
    bool overflow = false;
    while (collected < kMaxChars) {
        int d = DigitValue(in.Peek(), base);
        if (d < 0)
            break;
        in.Get();
        ++consumed;
        ++collected;
        ++digits;
        if (magnitude > (std::numeric_limits<unsigned long long>::max() >> 4))
            overflow = true;
        else
            magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    // A number that reaches the last byte of the input leaves the end-of-input flag set.
    if (in.good() && in.Peek() == NimStrStream::kEnd)
        in.Get();
    if (digits == 0) {
        in.Unget(consumed);
        in.Notify(NimStrStream::Note::NumberUnreadable, start);
        in.setFail();
        return false;
    }
    if (overflow
        || magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        magnitude = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // A leading zero makes the number octal, which a script's writer rarely means.
    if (base == 8 && digits > 1)
        in.Notify(NimStrStream::Note::OctalNumber, start);
    return true;
}

} // namespace

namespace {

// A value outside the type's range is clamped to it and fails the stream.
template <typename Int> bool ReadBounded(NimStrStream& in, Int& out)
{
    long long v = 0;
    std::size_t start = in.position();
    if (!ReadNumber(in, v, start)) {
        out = 0;
        return false;
    }
    constexpr long long kMax = std::numeric_limits<Int>::max();
    constexpr long long kMin = std::numeric_limits<Int>::min();
    // For a 16-bit target, 40000 stores 32767 and -40000 stores -32768; the result is false in
    // both cases, although out holds a usable number.
    if (v > kMax || v < kMin) {
        out = static_cast<Int>(v > 0 ? kMax : kMin);
        in.Notify(NimStrStream::Note::NumberClamped, start);
        in.setFail();
        return false;
    }
    out = static_cast<Int>(v);
    return true;
}

} // namespace

bool ReadInt(NimStrStream& in, std::int32_t& out)
{
    return ReadBounded(in, out);
}

bool ReadShort(NimStrStream& in, std::int16_t& out)
{
    return ReadBounded(in, out);
}

bool ReadWord(NimStrStream& in, std::string& out, int limit)
{
    // On this failure out keeps its former content, because it is cleared later.
    if (!SkipToValue(in))
        return false;
    std::size_t room = limit > 1 ? static_cast<std::size_t>(limit - 1) : 0;
    std::size_t start = in.position();
    bool cut = false;
    out.clear();
    while (true) {
        int c = in.Peek();
        if (c == NimStrStream::kEnd) {
            in.Get();
            break;
        }
        if (IsScriptWhite(c))
            break;
        // An overlong word is consumed to its end, unlike an overlong line: "abcdefg hi" with
        // limit 5 gives "abcd" and leaves the stream at the space.
        in.Get();
        if (out.size() < room)
            out.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    if (cut)
        in.Notify(NimStrStream::Note::TextCut, start, limit);
    return true;
}

bool ReadTagText(NimStrStream& in, std::string& out)
{
    if (!in.good())
        return false;
    std::string tag;
    std::size_t start = in.position();
    for (int i = 0; i < 4; ++i) {
        int c = in.Get();
        // Fewer than four bytes left is a failure, and out is not touched.
        if (c == NimStrStream::kEnd) {
            in.setFail();
            return false;
        }
        tag.push_back(static_cast<char>(c));
    }
    out = tag;
    // The notes do not change the tag. "ABCDE" gives "ABCD" with a TagLong note, and the E is left
    // for the next read.
    if (std::any_of(tag.begin(), tag.end(),
            [](char c) { return IsScriptWhite(static_cast<unsigned char>(c)); }))
        in.Notify(NimStrStream::Note::TagShort, start);
    else if (in.Peek() != NimStrStream::kEnd && !IsScriptWhite(in.Peek()))
        in.Notify(NimStrStream::Note::TagLong, start);
    SkipWhite(in);
    return true;
}

bool ReadLine(NimStrStream& in, std::string& out, int limit)
{
    return in.GetLine(out, limit, '\n');
}

void SkipToMarker(NimStrStream& in)
{
    constexpr int kMarkerLimit = 1000;
    if (!in.good())
        return;
    if (in.Peek() == NimStrStream::kEnd) {
        in.Get();
        in.setFail();
        return;
    }
    for (int i = 0; i < kMarkerLimit; ++i) {
        int c = in.Get();
        // Running out of input during the search sets just the end-of-input flag. If 1000 bytes
        // pass without a marker, the stream stays good and reading goes on from there.
        if (c == NimStrStream::kEnd || c == '>')
            return;
    }
}

void TrimTrailing(std::string& text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
}

std::size_t UnescapeHex(std::string& text)
{
    // The result is never longer than the text, so it is written over it as it is read.
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < text.size()) {
        char c = text[read];
        // Both characters after the x must exist, so "\x4" at the end of the text stays as
        // written, while "\x41b" becomes "Ab".
        if (c == '\\' && read + 3 < text.size()
            && (text[read + 1] == 'x' || text[read + 1] == 'X')) {
            // Two more characters must follow the x; their hex digits give the byte.
            int value = 0;
            for (std::size_t k = read + 2; k < read + 4; ++k) {
                int d = DigitValue(static_cast<unsigned char>(text[k]), 16);
                // A character that is no hex digit ends the value, but all four characters are
                // still consumed: "\x4g" becomes the single byte 4.
                if (d < 0)
                    break;
                value = value * 16 + d;
            }
            text[write++] = static_cast<char>(value);
            read += 4;
            continue;
        }
        text[write++] = c;
        ++read;
    }
    text.resize(write);
    return write;
}

bool IsEmptyMark(std::string_view text)
{
    return text == "_" || text == "_\r";
}

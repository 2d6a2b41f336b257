/*
 * Converts between Unicode and code page 1252, one byte to one UTF-16 unit. Bytes outside 0x80 to
 * 0x9F equal their code points, so a table is needed for those 32 alone: decoding indexes it,
 * while encoding and the check search it. Both of these also test the directly mapped ranges, so a
 * change to one must be made in the other.
 */
#include "platform/Ansi.h"

#include <array>

namespace platform {

namespace {

// Code points of bytes 0x80 to 0x9F in code page 1252; the five unassigned ones map to
// themselves, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

} // namespace

QString FromAnsi(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0x93 could be negative and
        // miss the range test.
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F)
            out.append(QChar(kHighControls[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

namespace {

bool HasByte(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    for (char16_t high : kHighControls) {
        if (high == u)
            return true;
    }
    return false;
}

} // namespace

bool FitsAnsi(const QString& text)
{
    for (QChar ch : text) {
        if (!HasByte(ch.unicode()))
            return false;
    }
    return true;
}

std::string ToAnsi(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // The index is the byte's distance from 0x80: 0x20AC at 0 gives 0x80, 0x2122 at 25 gives
        // 0x99.
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

} // namespace platform

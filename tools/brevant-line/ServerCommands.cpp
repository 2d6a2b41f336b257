/*
 * Turns a text script, one command a line, into the bytes of one server reply. Each line loses its
 * leading blanks and is split at its first space into a command word and the rest, and the word
 * chooses which appender adds records to a single growing buffer, so the reply keeps the order of
 * the lines. The first wrong line ends the work and the bytes gathered so far are dropped. Reading
 * from a path only loads the text and passes the path on as the name shown in errors.
 */
#include "brevant-line/ServerCommands.h"

#include "protocol/ReplyWriter.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace peers {

namespace {

using Bytes = std::vector<std::uint8_t>;

using reply::kTagSize;

// A backslash pair is consumed whole, so a doubled backslash followed by n gives one backslash and
// an n, not a line break. A backslash before anything else, or at the very end, is kept as it
// stands.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

bool AppendHex(std::vector<std::uint8_t>& out, const std::string& text)
{
    QByteArray digits;
    // Separators go before the digits are counted, so "1 2:3 4" is the two bytes 12 and 34.
    for (char c : text) {
        if (c != ' ' && c != ':' && c != '\t')
            digits.push_back(c);
    }
    // fromHex passes over what is not a digit; here that is a mistake to report.
    if (digits.size() % 2 != 0 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    const QByteArray bytes = QByteArray::fromHex(digits);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

std::optional<Bytes> ParseServerCommands(
    const std::string& text, const std::string& name, std::string& error)
{
    Bytes out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline cuts at the line feed only; the carriage return of a CRLF file would otherwise
        // end up in the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        line = line.substr(start);
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest
            = space == std::string::npos ? std::string() : line.substr(space + 1);
        const std::string tag = rest.substr(0, kTagSize);
        // The tag must end where the rest ends or at a space: "LNAM Smith" passes, "LNAMES" does
        // not.
        const bool tagWhole = tag.size() == kTagSize && tag.find(' ') == std::string::npos
            && (rest.size() == kTagSize || rest[kTagSize] == ' ');
        auto fail = [&](const std::string& reason) {
            error = name + ":" + std::to_string(number) + ": " + reason;
            return std::nullopt;
        };
        if (word == "SETF") {
            if (!tagWhole)
                return fail("SETF needs a four-character tag");
            // Exactly one space is skipped after the tag, so further spaces belong to the value.
            // With nothing after the tag the value is empty.
            const std::string value = rest.size() > kTagSize + 1 ? rest.substr(kTagSize + 1) : "";
            if (!reply::AppendSetField(out, tag, value))
                return fail("a value holds at most 255 bytes");
        } else if (word == "HIDF" || word == "SHOF") {
            if (!tagWhole || !reply::AppendShowField(out, rest, word == "SHOF"))
                return fail(word + " needs a four-character tag");
        } else if (word == "NSCR" || word == "PSCR") {
            if (!rest.empty())
                return fail(word + " takes nothing after it");
            reply::AppendPageStep(out, word == "NSCR");
        } else if (word == "TCMD") {
            if (!reply::AppendScriptText(out, Unescape(rest)))
                return fail("TCMD text holds a zero byte");
        } else if (word == "HEX") {
            if (!AppendHex(out, rest))
                return fail("not hexadecimal: " + rest);
        } else {
            return fail("unknown command '" + word + "'");
        }
    }
    // A text of blank lines and comments gives an empty reply, which is not the same as no result.
    return out;
}

std::optional<Bytes> ReadServerCommands(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseServerCommands(text.str(), path, error);
}

} // namespace peers

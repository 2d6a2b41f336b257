#include "channels/MailMessage.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace {

// Lines of a header are folded to this length, and an encoded word is at most 75 long.
constexpr qsizetype kLineLimit = 78;
constexpr qsizetype kEncodedWordLimit = 75;
constexpr const char* kWordStart = "=?windows-1252?B?";
constexpr const char* kWordEnd = "?=";
// A line break in a header value would start a header of the value's own choosing.
std::string HeaderText(std::string_view text)
{
    std::string clean;
    for (char c : text) {
        if (c != '\r' && c != '\n' && c != '\0')
            clean += c;
    }
    return clean;
}

bool IsPlainAscii(std::string_view text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e)
            return false;
    }
    // A reader would decode what looks like an encoded word.
    return text.find("=?") == std::string_view::npos;
}

QByteArray Bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The pieces of a header value, in order. A piece that starts with a blank may go on a line
// of its own (the header is folded before it); any other piece stays on the line before.
using Pieces = std::vector<QByteArray>;

// Splits text before each run of blanks; false when the text starts or ends with a blank or
// a piece would not fit on a line, so folding alone cannot carry it.
bool SplitAtBlanks(const QByteArray& text, qsizetype firstLineRoom, Pieces& pieces)
{
    if (text.isEmpty() || text.front() == ' ' || text.back() == ' ')
        return text.isEmpty();
    qsizetype start = 0;
    for (qsizetype at = 1; at <= text.size(); ++at) {
        if (at == text.size() || (text[at] == ' ' && text[at - 1] != ' ')) {
            pieces.push_back(text.mid(start, at - start));
            start = at;
        }
    }
    if (pieces.front().size() > firstLineRoom)
        return false;
    for (const QByteArray& piece : pieces) {
        if (piece.size() > kLineLimit)
            return false;
    }
    return true;
}

qsizetype WordBytes(qsizetype room)
{
    const qsizetype framing = qsizetype(qstrlen(kWordStart) + qstrlen(kWordEnd));
    return (std::min(room, kEncodedWordLimit) - framing) / 4 * 3;
}

// RFC 2047 words in the text's own code page, one to a line, each within the limits. In
// unstructured text every reader joins adjacent words as they are, so it splits anywhere; in a
// display name some parsers read the fold between two words as a blank, so there a word ends
// at one of the name's own blanks where it can, and that blank becomes the fold.
Pieces EncodedWords(std::string_view text, qsizetype firstLineRoom, bool splitAtBlanks)
{
    Pieces pieces;
    std::size_t at = 0;
    qsizetype room = firstLineRoom;
    while (at < text.size() || pieces.empty()) {
        const std::size_t fits = static_cast<std::size_t>(std::max<qsizetype>(WordBytes(room), 3));
        std::size_t length = std::min(fits, text.size() - at);
        std::size_t next = at + length;
        if (splitAtBlanks && next < text.size()) {
            const std::size_t blank = text.substr(at, length + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) {
                length = blank;
                next = at + blank + 1;
            }
        }
        QByteArray word = pieces.empty() ? QByteArray() : QByteArray(" ");
        word += kWordStart;
        word += Bytes(text.substr(at, length)).toBase64();
        word += kWordEnd;
        pieces.push_back(word);
        at = next;
        room = kLineLimit - 1;
    }
    return pieces;
}

// A display name: a quoted string folded at its blanks, or encoded words.
Pieces DisplayName(std::string_view name, qsizetype firstLineRoom)
{
    if (IsPlainAscii(name)) {
        QByteArray quoted = "\"";
        for (char c : name) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        Pieces pieces;
        // The blanks inside the quotes are the name's own, so they may be folded at too.
        if (SplitAtBlanks(quoted, firstLineRoom, pieces))
            return pieces;
    }
    return EncodedWords(name, firstLineRoom, true);
}

Pieces UnstructuredText(std::string_view text, qsizetype firstLineRoom)
{
    Pieces pieces;
    if (IsPlainAscii(text) && SplitAtBlanks(Bytes(text), firstLineRoom, pieces))
        return pieces;
    return EncodedWords(text, firstLineRoom, false);
}

// "Name: " and the pieces, folded before a piece that would run past the line limit.
QByteArray HeaderLine(const char* name, const Pieces& pieces)
{
    QByteArray line = QByteArray(name) + ": ";
    qsizetype column = line.size();
    for (const QByteArray& piece : pieces) {
        if (piece.startsWith(' ') && column > 1 && column + piece.size() > kLineLimit) {
            line += '\n';
            column = 0;
        }
        line += piece;
        column += piece.size();
    }
    return line + '\n';
}

qsizetype RoomAfter(const char* name)
{
    return kLineLimit - qsizetype(qstrlen(name)) - 2;
}

QByteArray Mailbox(const char* name, std::string_view displayName, const QByteArray& address)
{
    Pieces pieces = DisplayName(HeaderText(displayName), RoomAfter(name));
    pieces.push_back(" <" + address + ">");
    return HeaderLine(name, pieces);
}

} // namespace

QByteArray MailMessage::Compose(
    const QByteArray& senderAddress, std::chrono::system_clock::time_point date) const
{
    QByteArray text;
    const QByteArray sender = Bytes(HeaderText(senderAddress.toStdString()));
    if (!sender.isEmpty())
        text += Mailbox("From", originatorName, sender);
    text += Mailbox("To", recipientName, Bytes(HeaderText(recipientAddress)));
    text += HeaderLine("Subject", UnstructuredText(HeaderText(subject), RoomAfter("Subject")));
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    text += "Date: " + QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::RFC2822Date).toLatin1()
        + "\n";
    text += "MIME-Version: 1.0\n";
    text += "Content-Type: text/plain; charset=windows-1252\n";
    text += "Content-Transfer-Encoding: 8bit\n";
    text += "\n";
    text += Bytes(body);
    return text;
}

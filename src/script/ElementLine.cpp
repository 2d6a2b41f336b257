/*
 * Turns the fields that follow a script keyword into an ElementLine. A table pairs each keyword
 * with the function that reads its fields, or with none, and LineReader::Read picks the row by the
 * keyword's enum value. The readers take their fields from the stream strictly in script order, so
 * one read too many or too few shifts everything behind it. LineReader also remembers the last
 * rectangle from ReadRect, against which signed coordinates are measured; lines must therefore go
 * through the same LineReader in the order of the script.
 */
#include "script/ElementLine.h"

#include "script/NimStrStream.h"
#include "script/ReadLimits.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Clamps to the 32-bit range instead of wrapping: 2147483647 + 10 stays 2147483647. Callers must
// do the sum in 64 bits before they pass it.
std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Starts from 0 and does not pass on whether the read succeeded, so a caller that must know has to
// look at the stream.
std::int32_t Int(NimStrStream& in)
{
    std::int32_t value = 0;
    ReadInt(in, value);
    return value;
}

/// Four bytes as they stand after white space; no tag when the line has none.
FieldTag Tag(NimStrStream& in)
{
    // Skipped here so that the four bytes begin with the tag's first character and not with the
    // separator.
    SkipWhite(in);
    std::string text;
    if (!ReadTagText(in, text))
        return {};
    return FieldTag(text);
}

// Stops at a line end, which is what lets a caller find an empty text on the current line.
void SkipBlanks(NimStrStream& in)
{
    while (in.Peek() == ' ' || in.Peek() == '\t')
        in.Get();
}

/// The text that ends a line after blanks only, so that an empty text never takes the next
/// script line; trailing blanks and line ends removed.
std::string Caption(NimStrStream& in, int limit)
{
    SkipBlanks(in);
    std::string caption;
    // At the very end of the script there is no caption, and no reason to fail the stream.
    if (in.Peek() != NimStrStream::kEnd)
        ReadLine(in, caption, limit);
    TrimTrailing(caption);
    return caption;
}

// Works on its own copy, so that it can wrap a Caption call directly.
std::string Unescaped(std::string text)
{
    UnescapeHex(text);
    return text;
}

// The head of every button-like line: tag, position, control identifier, command and flags.
void ReadHead(NimStrStream& in, LineReader& reader, ElementLine& line, bool plain = false)
{
    line.tag = Tag(in);
    // The plain form neither understands relative coordinates nor changes the rectangle that later
    // lines are measured from.
    line.rect = plain ? LineReader::ReadPlainRect(in) : reader.ReadRect(in);
    line.controlId = Int(in);
    line.command = Int(in);
    line.flags = Int(in);
}

// The script gives a corner and a size, the rectangle holds two corners: 10 20 300 200 becomes
// left 10, top 20, right 310, bottom 220. The size is read as 16-bit numbers, unlike the position.
void ReadWindow(NimStrStream& in, LineReader&, ElementLine& line)
{
    ReadWord(in, line.word, readlimit::kWord);
    const std::int32_t x = Int(in);
    const std::int32_t y = Int(in);
    std::int16_t width = 0;
    std::int16_t height = 0;
    ReadShort(in, width);
    ReadShort(in, height);
    line.flags = Int(in);
    // The title is the rest of the line exactly as it stands after the flags.
    ReadLine(in, line.text, readlimit::kWord);
    // The first word serves twice: it is kept whole in word and also gives the tag, so Tag is not
    // called here.
    line.tag = FieldTag(std::string_view(line.word));
    line.rect = NimRect { x, y, x + width, y + height };
}

void ReadPage(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    line.tag = Tag(in);
    line.rect = reader.ReadRect(in);
    Int(in); // read and not used
    // Without this the blank after the unused number would begin the title, and the test for '_'
    // would miss it.
    SkipBlanks(in);
    ReadLine(in, line.text, readlimit::kValue);
    // The first character alone decides: "_" and "_Start" both give an empty title.
    if (!line.text.empty() && line.text.front() == '_')
        line.text.clear();
}

void ReadCaption(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    line.tag = Tag(in);
    line.rect = reader.ReadRect(in);
    line.text = Unescaped(Caption(in, readlimit::kCaption));
}

// Unlike a push button's, this text is not passed through UnescapeHex, so escapes in it stay as
// written.
void ReadStateButton(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    ReadHead(in, reader, line);
    line.text = Caption(in, readlimit::kStateText);
}

// Serves pop-up and clear buttons as well, which have the same fields.
void ReadPushButton(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    ReadHead(in, reader, line);
    line.text = Unescaped(Caption(in, readlimit::kButtonText));
}

void ReadGraphic(NimStrStream& in, LineReader&, ElementLine& line)
{
    line.tag = Tag(in);
    const std::int32_t x = Int(in);
    const std::int32_t y = Int(in);
    // The picture gives the size; only its corner is in the script.
    line.rect = NimRect { x, y, x, y };
    line.flags = Int(in);
    ReadWord(in, line.word, readlimit::kName);
}

// Shorter than the common head: no flags follow the command, so ReadHead would take the word for a
// number.
void ReadHoverButton(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    line.tag = Tag(in);
    line.rect = reader.ReadRect(in);
    line.controlId = Int(in);
    line.command = Int(in);
    ReadWord(in, line.word, readlimit::kWord);
}

// Uses the plain rectangle, so a relative position on the next line is measured from the element
// before this button.
void ReadToggleButton(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    ReadHead(in, reader, line, true);
    ReadWord(in, line.word, readlimit::kWord);
    line.text = Caption(in, readlimit::kButtonText);
}

// Tag, rectangle and control identifier: rules, the country dialer and the groups' start.
void ReadPlacedWindow(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    line.tag = Tag(in);
    line.rect = reader.ReadRect(in);
    line.controlId = Int(in);
}

void ReadGroup(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    ReadPlacedWindow(in, reader, line);
    line.flags = Int(in);
    // The rest of the line is read only to move the stream past it. At the end of the script
    // nothing is left, and a read there could fail the stream.
    if (in.Peek() != NimStrStream::kEnd) {
        std::string rest;
        ReadLine(in, rest, readlimit::kGroupRest);
    }
}

void ReadEdit(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    line.tag = Tag(in);
    line.rect = reader.ReadRect(in);
    SkipBlanks(in);
    // At the very end of the script there is no text, and no reason to fail the stream.
    if (in.Peek() != NimStrStream::kEnd)
        ReadLine(in, line.text, readlimit::kButtonText);
    // Here the mark must be the whole text: "_" means empty, while "_a" is kept, unlike in a page
    // title or a box.
    if (line.text == "_")
        line.text.clear();
}

void ReadCombo(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    ReadHead(in, reader, line);
    // Read to use up the line; a combo shows its list.
    ReadLine(in, line.text, readlimit::kButtonText);
}

void ReadDataHolder(NimStrStream& in, LineReader&, ElementLine& line)
{
    // Reading the tag also skips the white space before the value.
    line.tag = Tag(in);
    ReadLine(in, line.text, readlimit::kValue);
    // The empty mark stands for a holder without a value, so the mark itself must not be stored as
    // one.
    if (IsEmptyMark(line.text))
        line.text.clear();
}

// The flags come right after the rectangle, as a box has no control identifier or command.
void ReadBox(NimStrStream& in, LineReader& reader, ElementLine& line)
{
    line.tag = Tag(in);
    line.rect = reader.ReadRect(in);
    line.flags = Int(in);
    line.text = Unescaped(Caption(in, readlimit::kButtonText));
    // Tested after unescaping, on the final text; any text that then begins with '_' is dropped
    // whole.
    if (!line.text.empty() && line.text.front() == '_')
        line.text.clear();
}

// name, keyword, reader, element, takes the font, needs the window
constexpr std::array<KeywordInfo, 48> kTable = { {
    { "LIST", Keyword::List, nullptr, false, false, false },
    { "FONT", Keyword::Font, nullptr, false, false, false },
    { "WIND", Keyword::Wind, &ReadWindow, false, false, false },
    { "PAGE", Keyword::Page, &ReadPage, false, false, true },
    { "METHODPAGE", Keyword::MethodPage, &ReadPage, false, false, true },
    { "MODEMPAGE", Keyword::ModemPage, &ReadPage, false, false, true },
    { "USEFONT", Keyword::UseFont, nullptr, false, false, false },
    { "CAPTION", Keyword::Caption, &ReadCaption, true, true, false },
    { "CHECKBOX", Keyword::CheckBox, &ReadStateButton, true, true, false },
    { "RADIOBUTTON", Keyword::RadioButton, &ReadStateButton, true, true, false },
    { "PUSHBUTTON", Keyword::PushButton, &ReadPushButton, true, true, false },
    { "GRAPHIC", Keyword::Graphic, &ReadGraphic, true, false, false },
    { "HOVERBUTTON", Keyword::HoverButton, &ReadHoverButton, true, false, false },
    { "TOGGLEBUTTON", Keyword::ToggleButton, &ReadToggleButton, true, false, false },
    { "BASICGROUP", Keyword::BasicGroup, &ReadGroup, true, false, false },
    { "GROUP", Keyword::Group, &ReadGroup, true, false, false },
    { "MULTIGROUP", Keyword::MultiGroup, &ReadGroup, true, false, false },
    { "ENDGROUP", Keyword::EndGroup, nullptr, false, false, false },
    { "EDIT", Keyword::Edit, &ReadEdit, true, true, false },
    { "POPUP", Keyword::Popup, &ReadPushButton, true, true, false },
    { "SETFIELD", Keyword::SetField, nullptr, false, false, true },
    { "SETHEADER", Keyword::SetHeader, nullptr, false, false, true },
    { "RULE", Keyword::Rule, nullptr, false, false, false },
    { "SETPHONES", Keyword::SetPhones, nullptr, false, false, false },
    { "CONSTRAINT", Keyword::Constraint, nullptr, false, false, false },
    { "SETCONSTRAINT", Keyword::SetConstraint, nullptr, false, false, true },
    { "WEBREGSITE", Keyword::WebRegSite, nullptr, false, false, true },
    { "USELIST", Keyword::UseList, nullptr, false, false, false },
    { "COMBO", Keyword::Combo, &ReadCombo, true, true, false },
    { "COUNTRYDIALER", Keyword::CountryDialer, &ReadPlacedWindow, true, true, false },
    { "DATAHOLDER", Keyword::DataHolder, &ReadDataHolder, true, false, false },
    { "STRINGTABLE", Keyword::StringTable, nullptr, false, false, false },
    { "DEFAULTFLAG", Keyword::DefaultFlag, nullptr, false, false, false },
    { "SKIP", Keyword::Skip, nullptr, false, false, false },
    { "ENDSKIP", Keyword::EndSkip, nullptr, false, false, false },
    { "REMINDID", Keyword::RemindId, nullptr, false, false, true },
    { "CLEARBUTTON", Keyword::ClearButton, &ReadPushButton, true, true, false },
    { "HORIZRULE", Keyword::HorizRule, &ReadPlacedWindow, true, false, false },
    { "SETMAIL", Keyword::SetMail, nullptr, false, false, true },
    { "CMNT", Keyword::Cmnt, nullptr, false, false, false },
    { "BOX", Keyword::Box, &ReadBox, true, false, false },
    { "GETCOMMANDLINEHEADERS", Keyword::GetCommandLineHeaders, nullptr, false, false, true },
    { "REGSUCCESSPAGE", Keyword::RegSuccessPage, nullptr, false, false, true },
    { "SETFONTCOLOR", Keyword::SetFontColor, nullptr, false, false, false },
    { "FTPREDIRECTLOC", Keyword::FtpRedirectLoc, nullptr, false, false, true },
    { "DEFAULTCANCELCMD", Keyword::DefaultCancelCmd, nullptr, false, false, true },
    // A caption followed by a field's value, seen only while the field has one.
    { "VALUECAPTION", Keyword::ValueCaption, &ReadCaption, true, true, false },
    { "END", Keyword::End, nullptr, false, false, false },
} };

// InfoOf finds a keyword's row by its value.
constexpr bool RowsFollowTheEnum()
{
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        // Row i must hold the keyword whose value is i, since InfoOf uses that value as the index.
        if (static_cast<std::size_t>(kTable[i].keyword) != i)
            return false;
    }
    return kTable.back().keyword == Keyword::End;
}
// A row out of place stops the build; otherwise a keyword would silently get another one's reader
// and flags.
static_assert(RowsFollowTheEnum());

} // namespace

// The span looks into a constant table and stays valid for the whole run.
std::span<const KeywordInfo> KeywordTable()
{
    return kTable;
}

// Compares the whole word, including case, and returns null for one that is not in the table. The
// pointer leads into the constant table, so nobody has to free it.
const KeywordInfo* FindKeyword(std::string_view word)
{
    for (const KeywordInfo& info : kTable) {
        if (info.name == word)
            return &info;
    }
    return nullptr;
}

// The index is not checked: the keyword must be a real enumerator with a row, not a number cast to
// the type.
const KeywordInfo& InfoOf(Keyword keyword)
{
    return kTable[static_cast<std::size_t>(keyword)];
}

// Only a missing name makes this false; the three numbers are read without a check of their own.
bool ReadConstraintLine(NimStrStream& in, ConstraintLine& line)
{
    if (!ReadWord(in, line.name))
        return false;
    line.flags = Int(in);
    line.minimum = Int(in);
    line.maximum = Int(in);
    return true;
}

ElementLine LineReader::Read(Keyword keyword, NimStrStream& in)
{
    ElementLine line;
    line.keyword = keyword;
    // A keyword without a reader takes nothing from the stream: the line comes back with just its
    // keyword set, and its fields are left for the caller.
    if (LineRead read = InfoOf(keyword).read)
        read(in, *this, line);
    return line;
}

// Reads left, top, width and height; with relative forms on, a sign makes a value relative to the
// previous rectangle. After left 10, top 20, right 110, bottom 50, the text "+0 +35 +1 14" gives
// left 10 and top 55, takes over the width 100 and sets the height 14, so right is 110 and bottom
// 69.
NimRect LineReader::ReadRect(NimStrStream& in)
{
    std::int32_t value[4] = {};
    bool relative[4] = {};
    for (int i = 0; i < 4; ++i) {
        SkipWhite(in);
        const int next = in.Peek();
        // The sign has to be seen before ReadInt consumes it, and after the white space is gone.
        // With relative forms off, "-5" is simply a negative number.
        relative[i] = m_relativeForms && (next == '+' || next == '-');
        ReadInt(in, value[i]);
    }
    // A reference, not a copy: the result is built in r because the old edges are still needed for
    // the width and height.
    const NimRect& p = m_previous;
    NimRect r;
    r.left = relative[0] ? Saturate(std::int64_t(p.left) + value[0]) : value[0];
    r.top = relative[1] ? Saturate(std::int64_t(p.top) + value[1]) : value[1];
    // A relative width or height takes the previous one; its digits are read and ignored.
    const std::int64_t width = relative[2] ? std::int64_t(p.right) - p.left : value[2];
    const std::int64_t height = relative[3] ? std::int64_t(p.bottom) - p.top : value[3];
    // The width is 64 bits wide, so the sum cannot wrap before Saturate clamps it.
    r.right = Saturate(r.left + width);
    r.bottom = Saturate(r.top + height);
    // Absolute rectangles are remembered too, so a following relative line builds on whichever
    // came last.
    m_previous = r;
    return r;
}

// Static, so it can neither use nor change the remembered rectangle. Signs belong to the numbers
// here: 5 5 20 10 gives left 5, top 5, right 25, bottom 15.
NimRect LineReader::ReadPlainRect(NimStrStream& in)
{
    std::int32_t value[4] = {};
    for (std::int32_t& v : value)
        ReadInt(in, v);
    return { value[0], value[1], Saturate(std::int64_t(value[0]) + value[2]),
        Saturate(std::int64_t(value[1]) + value[3]) };
}

#pragma once

#include "record/FieldTag.h"
#include "script/NimRect.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class NimStrStream;
class NimStringList;

/// Every keyword of the page script.
enum class Keyword {
    List,
    Font,
    Wind,
    Page,
    MethodPage,
    ModemPage,
    UseFont,
    Caption,
    CheckBox,
    RadioButton,
    PushButton,
    Graphic,
    HoverButton,
    ToggleButton,
    BasicGroup,
    Group,
    MultiGroup,
    EndGroup,
    Edit,
    Popup,
    SetField,
    SetHeader,
    Rule,
    SetPhones,
    Constraint,
    SetConstraint,
    WebRegSite,
    UseList,
    Combo,
    CountryDialer,
    DataHolder,
    StringTable,
    DefaultFlag,
    Skip,
    EndSkip,
    RemindId,
    ClearButton,
    HorizRule,
    SetMail,
    Cmnt,
    Box,
    GetCommandLineHeaders,
    RegSuccessPage,
    SetFontColor,
    FtpRedirectLoc,
    DefaultCancelCmd,
    ValueCaption,
    End,
};

/// The arguments of a WIND, page or element line, read once for everyone who builds from it:
/// the wizard's elements, the artwork's layout and the checker. Fields a keyword does not take
/// keep their defaults.
struct ElementLine {
    Keyword keyword = Keyword::Caption;
    FieldTag tag;
    NimRect rect;
    std::int32_t controlId = 0;
    std::int32_t command = 0;
    std::int32_t flags = 0;
    /// The picture name, or the tag word of WIND.
    std::string word;
    /// Caption, title or value, as the element shows it.
    std::string text;

    // Given by the interpreter rather than the line.
    /// The list a POPUP or COMBO shows; none for a COMBO naming no known list.
    const NimStringList* list = nullptr;
    /// DEFAULTFLAG's value, which EDIT and COMBO take.
    std::uint32_t defaultFlags = 0;
    /// The first EDIT after a page keyword, and the first toggle button of the program.
    bool groupStart = false;
};

class LineReader;
using LineRead = void (*)(NimStrStream& in, LineReader& reader, ElementLine& line);

/// One row of the keyword table.
struct KeywordInfo {
    std::string_view name;
    Keyword keyword;
    /// Reads an element, page or WIND line; none for the keywords the interpreter reads.
    LineRead read;
    /// An element: made under the current container, so only once a page exists.
    bool element;
    /// Takes the current font once made.
    bool takesFont;
    /// Acts on the registration window, and does nothing before WIND.
    bool needsWindow;
};

/// The keyword table, in the order of the program's table.
std::span<const KeywordInfo> KeywordTable();
/// The row of a keyword, byte for byte; none for a word that is not one.
const KeywordInfo* FindKeyword(std::string_view word);
const KeywordInfo& InfoOf(Keyword keyword);

/// CONSTRAINT's arguments: name word, flags, minimum and maximum.
struct ConstraintLine {
    std::string name;
    std::int32_t flags = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};
/// False when there is not even a name.
[[nodiscard]] bool ReadConstraintLine(NimStrStream& in, ConstraintLine& line);

/// Reads element lines. It keeps the previous rectangle, which the relative forms of the
/// next one build on, for as long as it lives.
class LineReader {
public:
    /// The arguments of a keyword whose row has a reader.
    ElementLine Read(Keyword keyword, NimStrStream& in);

    /// An element rectangle: x, y, width and height, each of which may be written relative
    /// to the previous rectangle read (a leading '+' or '-').
    NimRect ReadRect(NimStrStream& in);
    /// Four plain integers; the previous rectangle is left as it is.
    static NimRect ReadPlainRect(NimStrStream& in);

    void SetRelativeForms(bool on) { m_relativeForms = on; }
    const NimRect& PreviousRect() const { return m_previous; }

private:
    NimRect m_previous;
    bool m_relativeForms = true;
};

/*
 * Holds message texts that a script defines by number, so that LookupString can return them in
 * place of a built-in default. DefineStringTable reads a table from the stream into the one shared
 * StringTableMgr; LookupString later searches the English table of a tag and falls back to the
 * caller's text. ClearStringTables destroys the tables, so pointers from DefineStringTable,
 * FindEnglish or Find must not be used after it. GetCStringInd stands apart and picks one line out
 * of a platform string resource.
 */
#include "script/NimStringTable.h"

#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "script/NimStrStream.h"
#include "script/ReadLimits.h"

namespace {

constexpr int kLineLimit = 200;

FieldTag TagOf(const std::string& word)
{
    return FieldTag(std::string_view(word));
}
} // namespace

NimStringTable::NimStringTable(FieldTag table, FieldTag language)
    : m_table(table)
    , m_language(language)
{
}

NimStringTable::NimStringTable(NimStrStream& in)
{
    std::string tableWord;
    std::string languageWord;
    ReadWord(in, tableWord, readlimit::kWord);
    ReadWord(in, languageWord, readlimit::kWord);
    m_table = TagOf(tableWord);
    m_language = TagOf(languageWord);
}

void NimStringTable::Add(std::int32_t number, std::string text)
{
    // The vectors run in parallel, m_texts[i] belonging to m_numbers[i], so both must grow
    // together. Growth may move the texts and invalidate pointers that Find returned.
    m_numbers.push_back(number);
    m_texts.push_back(std::move(text));
}

const std::string* NimStringTable::Find(std::int32_t number) const
{
    // Searching from the back lets a later line override an earlier one with the same number.
    for (std::size_t i = m_numbers.size(); i-- > 0;) {
        if (m_numbers[i] == number)
            return &m_texts[i];
    }
    return nullptr;
}

StringTableMgr& StringTableMgr::Instance()
{
    static StringTableMgr mgr;
    return mgr;
}

NimStringTable* StringTableMgr::Append(std::unique_ptr<NimStringTable> table)
{
    m_tables.push_back(std::move(table));
    return m_tables.back().get();
}

const NimStringTable* StringTableMgr::FindEnglish(const FieldTag& table) const
{
    static const FieldTag kEnglish(std::string_view("ENGL"));
    // Unlike Find, this search runs forwards: of two English tables with one tag the first defined
    // answers, and LookupString does not go on to the second for a number the first lacks.
    for (const auto& t : m_tables) {
        if (t->TableTag() == table && t->LanguageTag() == kEnglish)
            return t.get();
    }
    return nullptr;
}

NimStringTable* DefineStringTable(NimStrStream& in)
{
    // The table is listed before its lines are read, so a table cut short by the end of
    // the script still counts.
    NimStringTable* table = StringTableMgr::Instance().Append(std::make_unique<NimStringTable>(in));
    std::string text;
    // What is left of the STRINGTABLE line is read only to reach the first entry; the loop
    // overwrites it.
    ReadLine(in, text, kLineLimit);
    while (in.good() && in.Peek() != '>' && in.Peek() != NimStrStream::kEnd) {
        std::int32_t number = 0;
        if (!ReadInt(in, number))
            break;
        // The text keeps the white space between the number and its first word.
        if (!ReadLine(in, text, kLineLimit))
            break;
        // Scripts with CR LF line ends leave the CR on the text. It goes before the empty test, so
        // a number followed by nothing adds no entry.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!text.empty())
            table->Add(number, text);
    }
    return table;
}

std::string LookupString(std::string_view fallback, std::int32_t number, std::string_view tableTag)
{
    const NimStringTable* table = StringTableMgr::Instance().FindEnglish(FieldTag(tableTag));
    if (table) {
        if (const std::string* text = table->Find(number))
            return *text;
    }
    return std::string(fallback);
}

void ClearStringTables()
{
    StringTableMgr::Instance().Clear();
}

std::string GetCStringInd(int resource, int line)
{
    std::string text;
    if (auto found = platform::Resources::String(resource)) {
        text = *found;
    } else {
        platform::MessageBox::Show("GetCStringInd is missing resources", "uh-oh",
            platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Warning);
    }
    for (int i = 1; i < line; ++i) {
        std::size_t feed = text.find('\n');
        if (feed == std::string::npos)
            break;
        text.erase(0, feed + 1);
    }
    std::size_t feed = text.find('\n');
    if (feed != std::string::npos)
        text.erase(feed);
    return text;
}

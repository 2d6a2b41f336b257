#pragma once

#include "record/FieldTag.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NimStrStream;

/// A table of texts by number made by STRINGTABLE; it replaces the program's built-in
/// messages of one table tag for one language.
class NimStringTable {
public:
    /// Reads a table from the script (the stream standing after STRINGTABLE).
    explicit NimStringTable(NimStrStream& in);
    NimStringTable(FieldTag table, FieldTag language);

    const FieldTag& TableTag() const { return m_table; }
    const FieldTag& LanguageTag() const { return m_language; }
    void Add(std::int32_t number, std::string text);
    /// The text of the last entry with the number, or none.
    const std::string* Find(std::int32_t number) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_numbers.size()); }
    [[nodiscard]] std::int32_t NumberAt(int k) const
    {
        return m_numbers[static_cast<std::size_t>(k)];
    }

private:
    FieldTag m_table;
    FieldTag m_language;
    std::vector<std::int32_t> m_numbers;
    std::vector<std::string> m_texts;
};

/// Every string table, in definition order.
class StringTableMgr {
public:
    static StringTableMgr& Instance();

    NimStringTable* Append(std::unique_ptr<NimStringTable> table);
    void Clear() { m_tables.clear(); }
    [[nodiscard]] int Count() const { return static_cast<int>(m_tables.size()); }
    const NimStringTable* At(int i) const { return m_tables[static_cast<std::size_t>(i)].get(); }
    /// The first table with the tag whose language is "ENGL".
    const NimStringTable* FindEnglish(const FieldTag& table) const;

private:
    std::vector<std::unique_ptr<NimStringTable>> m_tables;
};

/// Reads a STRINGTABLE from the script and appends it to the table manager.
NimStringTable* DefineStringTable(NimStrStream& in);

/// The script's text for a built-in message, or the default.
std::string LookupString(std::string_view fallback, std::int32_t number, std::string_view tableTag);
void ClearStringTables();
/// One line (counting from 1) of a multi-line string resource; a line past the last gives
/// the last one. A missing resource is reported to the user and reads as empty.
std::string GetCStringInd(int resource, int line);

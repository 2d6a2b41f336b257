#include "comms/CountryDialer.h"

#include "platform/Resources.h"
#include "script/NimStrStream.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <map>
#include <optional>

namespace {

constexpr std::string_view kTableName = "X25NUMS";

// The text from pos up to the first of the stop bytes, cut to a field of the given size
// (its zero byte included); pos moves past the text but not past the stop byte.
std::string ReadField(
    std::string_view line, std::size_t& pos, std::string_view stops, std::size_t size)
{
    std::size_t end = std::min(line.find_first_of(stops, pos), line.size());
    std::string text(line.substr(pos, std::min(end - pos, size - 1)));
    pos = end;
    return text;
}

void SkipSeparatorAndWhite(std::string_view line, std::size_t& pos)
{
    if (pos < line.size())
        ++pos;
    while (pos < line.size() && IsScriptWhite(static_cast<unsigned char>(line[pos])))
        ++pos;
}

} // namespace

CountryDialer::CountryDialer()
{
    LoadTable();
}

CountryDialer::CountryDialer(std::string_view resourceBytes)
{
    ReadTable(resourceBytes);
}

CountryDialer::~CountryDialer() = default;

const CountryDialer::Record& CountryDialer::At(int index) const
{
    assert(index >= 0 && index < Count() && "record index inside the table");
    return m_records[static_cast<std::size_t>(index)];
}

void CountryDialer::LoadTable()
{
    if (std::optional<std::string_view> bytes = platform::Resources::Text(kTableName))
        ReadTable(*bytes);
}

void CountryDialer::RenameCountries(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string, std::less<>> names;
    for (const std::string& line : lines) {
        const std::size_t bar = line.find('|');
        if (bar != std::string::npos && bar > 0 && bar + 1 < line.size())
            names.emplace(line.substr(0, bar), line.substr(bar + 1, kCountrySize - 1));
    }
    for (int i = 0; i < Count(); ++i) {
        Record& record = m_records[static_cast<std::size_t>(i)];
        if (auto found = names.find(record.country); found != names.end())
            record.country = found->second;
    }
}

void CountryDialer::ReadTable(std::string_view bytes)
{
    if (bytes.empty())
        return;
    // The stored table is read as a C text: its last byte gives way to the end of text, which
    // costs a table without a final line break the last character of its last line.
    std::string_view text = bytes.substr(0, bytes.size() - 1);
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            ParseLine(text.substr(start, end - start));
        start = end + 1;
    }
}

CountryDialer::Record* CountryDialer::NewRecord()
{
    if (Count() == m_capacity) {
        if (m_capacity >= kMaxRecords)
            return nullptr;
        // The vector grows by its own rule underneath, so a long table is not copied over
        // and over.
        m_capacity = std::min(m_capacity + kGrowBy, kMaxRecords);
    }
    return &m_records.emplace_back();
}

void CountryDialer::ParseLine(std::string_view line)
{
    Record* record = NewRecord();
    if (!record)
        return;
    // A line written with CR LF keeps its CR here; it belongs to no field.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::size_t pos = 0;
    record->country = ReadField(line, pos, "\t", kCountrySize);
    SkipSeparatorAndWhite(line, pos);
    record->city = ReadField(line, pos, "\t", kCitySize);
    SkipSeparatorAndWhite(line, pos);
    record->number = ReadField(line, pos, "\t\r\n", kNumberSize);
}

std::vector<std::string> CountryDialer::Entries(
    int column, std::string_view countryFilter, std::string_view cityFilter) const
{
    std::vector<std::string> entries;
    std::optional<std::string_view> previous;
    for (const Record& record : m_records) {
        if (!countryFilter.empty() && record.country != countryFilter)
            continue;
        if (!cityFilter.empty() && record.city != cityFilter)
            continue;
        const std::string& text = column == kCityColumn ? record.city
            : column == kNumberColumn                   ? record.number
                                                        : record.country;
        if (previous && *previous == text)
            continue;
        entries.push_back(text);
        previous = text;
    }
    return entries;
}

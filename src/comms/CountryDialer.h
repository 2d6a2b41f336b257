#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The table of the network's local access numbers by country and city, read once from the
/// text resource "X25NUMS" (one line per number: country, city and number, tab separated),
/// and the lists the country dialer shows from it.
class CountryDialer {
public:
    /// Sizes of a record's texts with their terminating zero, as the table stores them.
    static constexpr std::size_t kCountrySize = 30;
    static constexpr std::size_t kCitySize = 30;
    static constexpr std::size_t kNumberSize = 20;
    /// The table grows by this many records at a time.
    static constexpr int kGrowBy = 100;
    /// The count is a 16-bit value; lines beyond it are not read.
    static constexpr int kMaxRecords = 0xFFFF;

    enum Column { kCountryColumn = 0, kCityColumn = 1, kNumberColumn = 2 };
    /// The script's list that names the countries in the script's language: lines of the
    /// table's name, '|' and the name to show.
    static constexpr const char* kNamesList = "DialerCountries";

    struct Record {
        std::string country;
        std::string city;
        std::string number;
        bool operator==(const Record&) const = default;
    };

    /// The table of the resource; empty when there is none.
    CountryDialer();
    /// The table read from these bytes as if they were the resource's.
    explicit CountryDialer(std::string_view resourceBytes);
    virtual ~CountryDialer();
    CountryDialer(const CountryDialer&) = delete;
    CountryDialer& operator=(const CountryDialer&) = delete;

    /// Reads one line of the table, without its line feed, into a new record: the country up
    /// to the first tab, then the city up to a tab and the number up to a tab, each after
    /// skipping white space and cut to its size. Missing fields are empty.
    virtual void ParseLine(std::string_view line);
    /// The column's texts of the records that match the filters (an empty filter matches
    /// every record), each run of equal texts once.
    virtual std::vector<std::string> Entries(
        int column, std::string_view countryFilter, std::string_view cityFilter) const;
    /// Reads the resource "X25NUMS"; a missing or empty one leaves the table empty.
    virtual void LoadTable();
    /// Gives the countries the names the lines ("name|shown name") give them; a country no
    /// line names keeps its own.
    void RenameCountries(const std::vector<std::string>& lines);
    /// A new empty record at the end of the table, or none when the table is full. The
    /// pointer is valid until the next call.
    virtual Record* NewRecord();

    [[nodiscard]] int Count() const { return static_cast<int>(m_records.size()); }
    [[nodiscard]] int Capacity() const { return m_capacity; }
    const Record& At(int index) const;

private:
    void ReadTable(std::string_view bytes);

    std::vector<Record> m_records;
    int m_capacity = 0;
};

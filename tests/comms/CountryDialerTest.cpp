/*
 * Builds country tables from literal text and compares what they hold with the records or column
 * entries expected. Each test hands tab-separated lines to the CountryDialer constructor and reads
 * the outcome back, whole through RecordsOf or as a filtered column through Entries. The cases
 * mostly sit in arrays and run in one loop, where SCOPED_TRACE names the row that failed. Tables
 * are local to their test, so the tests share no state and can run in any order.
 */
#include "comms/CountryDialer.h"

#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Found by argument lookup in the record's namespace.
static void PrintTo(const CountryDialer::Record& r, std::ostream* out)
{
    *out << '{' << r.country << '|' << r.city << '|' << r.number << '}';
}

namespace {

using Record = CountryDialer::Record;

// Copies the table through Count and At, so that one EXPECT_EQ checks the number of records, their
// order and their fields together.
std::vector<Record> RecordsOf(const CountryDialer& table)
{
    std::vector<Record> records;
    for (int i = 0; i < table.Count(); ++i)
        records.push_back(table.At(i));
    return records;
}

// ---- The table ----

struct LineCase {
    const char* what;
    // Holds no line feed of its own; the test appends it.
    std::string line;
    Record expected;
};

TEST(CountryDialerTable, ALineGivesCountryCityAndNumberCutToTheirFields)
{
    // Each length is above what its field keeps: 40 and 35 characters are cut to 29, and 25 digits
    // to 19.
    const std::string longCountry(40, 'C');
    const std::string longCity(35, 'T');
    const std::string longNumber(25, '5');
    const LineCase cases[] = {
        { "three fields", "France\tParis\t(33) 1 555-0110",
            { "France", "Paris", "(33) 1 555-0110" } },
        { "long fields cut, the rest dropped", longCountry + '\t' + longCity + '\t' + longNumber,
            { std::string(29, 'C'), std::string(29, 'T'), std::string(19, '5') } },
        { "no number", "France\tParis", { "France", "Paris", "" } },
        { "country alone", "France", { "France", "", "" } },
        { "white space before city and number", "France\t  Paris\t \t(33) 1 555-0110",
            { "France", "Paris", "(33) 1 555-0110" } },
        { "the number ends at a tab", "France\tParis\t(33) 1 555-0110\tnotes",
            { "France", "Paris", "(33) 1 555-0110" } },
        { "a carriage return ending the line", "France\tParis\t(33) 1 555-0110\r",
            { "France", "Paris", "(33) 1 555-0110" } },
        { "a carriage return after fewer fields", "France\r", { "France", "", "" } },
        { "code page 1252 kept as bytes", "C\xF4te d'Ivoire\tAbidjan\t(225) 27 555-0110",
            { "C\xF4te d'Ivoire", "Abidjan", "(225) 27 555-0110" } },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The appended line feed takes the place of the last byte, which the table gives up.
        // Without it "(33) 1 555-0110" would come back as "(33) 1 555-011".
        CountryDialer table(c.line + '\n');
        // Comparing with a vector of one also fails if the line gives no record, or more than one.
        EXPECT_EQ(RecordsOf(table), std::vector<Record> { c.expected });
    }
}

struct TextCase {
    const char* what;
    // A std::string and not a char pointer, so that the zero byte case keeps the text behind the
    // zero.
    std::string text;
    std::vector<Record> expected;
};

TEST(CountryDialerTable, TheResourceIsSplitAtLineFeedsWithoutEmptyLines)
{
    const Record paris { "France", "Paris", "(33) 1 555-0110" };
    const Record tokyo { "Japan", "Tokyo", "(81) 3 555-0110" };
    // In the last case "F" is itself the byte that makes way, so no text is left and no record
    // comes of it.
    const TextCase cases[] = {
        { "line feeds", "France\tParis\t(33) 1 555-0110\nJapan\tTokyo\t(81) 3 555-0110\n",
            { paris, tokyo } },
        { "carriage returns before them",
            "France\tParis\t(33) 1 555-0110\r\nJapan\tTokyo\t(81) 3 555-0110\r\n",
            { paris, tokyo } },
        { "empty lines", "\n\nFrance\tParis\t(33) 1 555-0110\n\n\nJapan\tTokyo\t(81) 3 555-0110\n",
            { paris, tokyo } },
        // The last byte always makes way for the end of text.
        { "no final line break", "France\tParis\t(33) 1 555-0110\nJapan\tTokyo\t(81) 3 555-0110",
            { paris, { "Japan", "Tokyo", "(81) 3 555-011" } } },
        { "a zero byte ends the text",
            std::string("France\tParis\t(33) 1 555-0110\n") + '\0'
                + "Japan\tTokyo\t(81) 3 555-0110\n",
            { paris } },
        { "nothing", "", {} },
        { "a line break alone", "\n", {} },
        { "one byte", "F", {} },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        CountryDialer table(c.text);
        EXPECT_EQ(RecordsOf(table), c.expected);
    }
}

TEST(CountryDialerTable, GrowsAHundredRecordsAtATimeUpToItsSixteenBitCount)
{
    // The first hundred records fill one step and the other 50 start a second, so the count is 150
    // while the capacity is 200.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "Country\tCity\t" + std::to_string(i) + "\n";
    CountryDialer table(text);
    EXPECT_EQ(table.Count(), 150);
    EXPECT_EQ(table.Capacity(), 200);
    // Records from both steps are read, since growing must keep those stored before it.
    EXPECT_EQ(table.At(0).number, "0");
    EXPECT_EQ(table.At(149).number, "149");

    // Lines past the largest count are not read, rather than wrapping the count.
    std::string huge;
    // The "<=" writes one line more than the table takes. Numbering starts at 0, so the last
    // record kept carries kMaxRecords - 1 and the line numbered kMaxRecords is dropped.
    for (int i = 0; i <= CountryDialer::kMaxRecords; ++i)
        huge += "C\tT\t" + std::to_string(i) + "\n";
    CountryDialer full(huge);
    EXPECT_EQ(full.Count(), CountryDialer::kMaxRecords);
    // The capacity stops at the same limit as the count.
    EXPECT_EQ(full.Capacity(), CountryDialer::kMaxRecords);
    EXPECT_EQ(full.At(CountryDialer::kMaxRecords - 1).number,
        std::to_string(CountryDialer::kMaxRecords - 1));
}

// One call of Entries. Column 0 lists countries, 1 cities and 2 numbers; an empty country or city
// leaves that field unfiltered. The items are expected in table order.
struct FillCase {
    int column;
    const char* country;
    const char* city;
    std::vector<std::string> items;
};

TEST(CountryDialerTable, EntriesListAColumnOfTheMatchingRecordsMergingNeighbours)
{
    // France's records are split by Japan's, and Paris comes again after Nice.
    const CountryDialer table("France\tParis\t(33) 1 555-0110\n"
                              "France\tParis\t(33) 1 555-0111\n"
                              "France\tLyon\t(33) 4 555-0112\n"
                              "Japan\tTokyo\t(81) 3 555-0110\n"
                              "France\tNice\t(33) 4 555-0113\n"
                              "France\tParis\t(33) 1 555-0114\n"
                              "C\xF4te d'Ivoire\tAbidjan\t(225) 27 555-0110\n");
    // For the cities of France, the two neighbouring Paris records give one entry, Lyon and Nice
    // follow, and the later Paris is listed again because Nice stands before it. Column 7 lists
    // countries as column 0 does, and "france" finds nothing because case counts.
    const FillCase cases[] = {
        { 0, "", "", { "France", "Japan", "France", "C\xF4te d'Ivoire" } },
        { 1, "France", "", { "Paris", "Lyon", "Nice", "Paris" } },
        { 2, "France", "Paris", { "(33) 1 555-0110", "(33) 1 555-0111", "(33) 1 555-0114" } },
        { 2, "", "Tokyo", { "(81) 3 555-0110" } },
        { 1, "", "", { "Paris", "Lyon", "Tokyo", "Nice", "Paris", "Abidjan" } },
        { 7, "Japan", "", { "Japan" } },
        { 1, "france", "", {} },
        { 2, "France", "Tokyo", {} },
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.country << "/" << c.city);
        EXPECT_EQ(table.Entries(c.column, c.country, c.city), c.items);
    }
    EXPECT_TRUE(CountryDialer("").Entries(0, {}, {}).empty());
}

TEST(CountryDialerTable, RenamedCountriesKeepTheirCitiesAndNumbers)
{
    // Germany stands in two separate records, so a rename that stopped at the first match would
    // show.
    CountryDialer table("Germany\tBerlin\t(49) 30 555-0110\n"
                        "Japan\tTokyo\t(81) 3 555-0110\n"
                        "Germany\tMunich\t(49) 89 555-0111\n");
    // An entry reads "old|new". The one without a bar, those with an empty side and the one for a
    // country not in the table leave the records as they are; the 40 letters for Japan are cut to
    // the 29 a country holds.
    table.RenameCountries({ "Germany|Allemagne", "Japan", "|Nowhere", "Japan|", "Spain|Espagne",
        "Japan|" + std::string(40, 'J') });
    EXPECT_EQ(table.Entries(0, {}, {}),
        (std::vector<std::string> { "Allemagne", std::string(29, 'J'), "Allemagne" }));
    // The new name works as a filter straight away, and both records still have their own city.
    EXPECT_EQ(table.Entries(1, "Allemagne", {}), (std::vector<std::string> { "Berlin", "Munich" }));
    EXPECT_EQ(
        table.Entries(2, "Allemagne", "Munich"), std::vector<std::string> { "(49) 89 555-0111" });
}

} // namespace

#pragma once

#include "elements/DialerControl.h"
#include "elements/NimBasicWindow.h"
#include "platform/VendorSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CountryDialer;
class NimCombo;
class NimEdit;
struct ElementLine;

/// The country dialer of the modem page (COUNTRYDIALER): drop-down lists of the table's
/// countries, of the chosen country's cities and of the chosen city's access numbers, and a
/// box with the number to dial. The box's text is the dialer's value, so the dialer's tag
/// ("_CAL") records the number the modem session dials.
class CtryDialerWind : public NimBasicWindow, public DialerControl {
public:
    static constexpr int kCountryListId = 1;
    static constexpr int kCityListId = 2;
    static constexpr int kNumberListId = 3;
    static constexpr int kNumberBoxId = 4;
    static constexpr const char* kListTag = "CtMn";
    static constexpr const char* kNumberBoxTag = "-Fnl";

    /// Where the children sit in the dialer, in pixels from its top; each spans its width.
    struct Layout {
        /// Top of the country list; the city and number lists follow a step apart.
        int listTop = 0;
        int listStep = 0;
        /// Height of a closed list.
        int listHeight = 0;
        /// Height of a list with its items dropped down.
        int openListHeight = 0;
        int boxTop = 0;
        int boxBottom = 0;
    };
    static Layout LayoutOf(platform::Edition edition);

    /// Takes tag, rectangle and control identifier, joins container, and shows the first
    /// number of the resource's table.
    CtryDialerWind(const ElementLine& line, NimWind* container);
    /// The same with a table of the caller's.
    CtryDialerWind(
        const ElementLine& line, NimWind* container, std::unique_ptr<CountryDialer> table);
    ~CtryDialerWind() override;

    /// A country choice refills the cities and numbers, a city choice the numbers, a number
    /// choice puts it into the box; the choice then goes on to the page. The lists' own
    /// value changes stop here.
    int HandleEvent(NimWind* source, int code, std::intptr_t param) override;
    /// The number in the box.
    std::string GetValueText(int capacity = kTextCapacity) const override;
    /// A stored number is never put back: the dialer shows what its lists give.
    void SetValueText(std::string_view text) override;
    /// The font of the four children.
    void SetFont(const NimFont& font) override;
    void EnableDialer(bool on) override;

    /// Refills the lists after the one numbered start (0 country, 1 city, 2 number), selects
    /// their first items, and puts the number list's choice into the box.
    virtual void Refresh(int start);

    NimCombo* CountryList() const { return m_countryList; }
    NimCombo* CityList() const { return m_cityList; }
    NimCombo* NumberList() const { return m_numberList; }
    NimEdit* NumberBox() const { return m_numberBox; }
    const CountryDialer& Table() const { return *m_table; }

private:
    /// Refills the list with the table's entries of that column.
    void FillList(
        NimCombo* list, int column, std::string_view country, std::string_view city) const;
    void Build();
    void FitDroppedList(NimCombo& list) const;
    std::array<NimWind*, 4> Children() const;

    std::unique_ptr<CountryDialer> m_table;
    Layout m_layout;
    NimCombo* m_countryList = nullptr;
    NimCombo* m_cityList = nullptr;
    NimCombo* m_numberList = nullptr;
    NimEdit* m_numberBox = nullptr;
};

/*
 * Runs three linked drop-down lists and a number box, where each choice narrows what the lists
 * after it offer. Build creates the children and fills the country list; Refresh then reads the
 * chosen texts back from the lists and uses them as keys into the table. A choice reaches
 * HandleEvent, which refreshes from that list downwards before the base class sees the event. The
 * box alone gives the control's value.
 */
#include "elements/CtryDialerWind.h"

#include "comms/CountryDialer.h"
#include "elements/NimCombo.h"
#include "elements/NimEdit.h"
#include "platform/Ansi.h"

#include <QFontMetrics>

#include <algorithm>
#include <utility>

namespace {

std::string TextOf(const NimCombo& list)
{
    return list.GetText(NimWind::kTextCapacity);
}

} // namespace

// With a step of 26 the lists start at 0, 26 and 52 and the last closed one ends at 76, above the
// box at 122; with a step of 24 they start at 0, 24 and 48.
CtryDialerWind::Layout CtryDialerWind::LayoutOf(platform::Edition edition)
{
    // The lists of the United States pages stand a little further apart, and the number box
    // follows them closely there.
    if (edition == platform::Edition::UnitedStates)
        return { 0, 26, 24, 120, 122, 142 };
    return { 0, 24, 22, 120, 153, 170 };
}

CtryDialerWind::CtryDialerWind(const ElementLine& line, NimWind* container)
    : CtryDialerWind(line, container, std::make_unique<CountryDialer>())
{
}

CtryDialerWind::CtryDialerWind(
    const ElementLine& line, NimWind* container, std::unique_ptr<CountryDialer> table)
    : NimBasicWindow(line, container)
    , m_table(std::move(table))
    , m_layout(LayoutOf(platform::CurrentEdition()))
{
    Build();
}

// Defined here because the header only declares CountryDialer, and the unique_ptr needs the
// complete type to delete it.
CtryDialerWind::~CtryDialerWind() = default;

void CtryDialerWind::Build()
{
    const FieldTag listTag { std::string_view(kListTag) };
    const int right = width();
    NimCombo** lists[] = { &m_countryList, &m_cityList, &m_numberList };
    for (int i = 0; i < 3; ++i) {
        const int top = m_layout.listTop + i * m_layout.listStep;
        *lists[i] = new NimCombo(this, listTag,
            NimRect { 0, top, right, top + m_layout.listHeight }, kCountryListId + i);
        FitDroppedList(**lists[i]);
    }
    m_numberBox = new NimEdit(this, FieldTag(std::string_view(kNumberBoxTag)),
        NimRect { 0, m_layout.boxTop, right, m_layout.boxBottom }, kNumberBoxId, 0);

    FillList(m_countryList, CountryDialer::kCountryColumn, {}, {});
    // A country must be selected before Refresh, which reads it back as the key for the cities.
    m_countryList->SetValue(0);
    Refresh(0);
}

void CtryDialerWind::FitDroppedList(NimCombo& list) const
{
    // The layout gives a list's height with its items dropped down; Qt sizes the dropped
    // part by a number of items instead.
    const int dropped = m_layout.openListHeight - m_layout.listHeight;
    // A font height of 14 gives items of 16 pixels, so the 96 pixels between 120 and a closed
    // height of 24 show 6 items. The lower bounds rule out a division by zero and a list of no
    // items.
    const int itemHeight = std::max(1, QFontMetrics(list.font()).height() + 2);
    list.setMaxVisibleItems(std::max(1, dropped / itemHeight));
}

void CtryDialerWind::FillList(
    NimCombo* list, int column, std::string_view country, std::string_view city) const
{
    // Without a table the lists keep what they hold.
    if (!list || m_table->Count() == 0)
        return;
    list->clear();
    for (const std::string& entry : m_table->Entries(column, country, city))
        list->addItem(platform::FromAnsi(entry));
}

void CtryDialerWind::Refresh(int start)
{
    std::string country = TextOf(*m_countryList);
    std::string city = TextOf(*m_cityList);
    if (start <= 0) {
        FillList(m_cityList, CountryDialer::kCityColumn, country, {});
        m_cityList->SetValue(0);
        // The text read above came from the old country's list, so the new first city is read
        // before its numbers are looked up.
        city = TextOf(*m_cityList);
    }
    if (start <= 1) {
        FillList(m_numberList, CountryDialer::kNumberColumn, country, city);
        m_numberList->SetValue(0);
    }
    // A customer who picks a number from the list expects to dial that one, so it goes into
    // the box as a city's first number does.
    if (start <= 2)
        m_numberBox->SetText(TextOf(*m_numberList));
}

int CtryDialerWind::HandleEvent(NimWind* source, int code, std::intptr_t param)
{
    if (code == evValueChanged)
        return 1;
    if (code == evChoiceMade && source) {
        switch (source->GetControlID()) {
        case kCountryListId:
            Refresh(0);
            break;
        case kCityListId:
            Refresh(1);
            break;
        case kNumberListId:
            Refresh(2);
            break;
        default:
            break;
        }
    }
    // Passed on only after the refresh, so the page finds the new number already in the box.
    return NimBasicWindow::HandleEvent(source, code, param);
}

std::string CtryDialerWind::GetValueText(int capacity) const
{
    return m_numberBox->GetValueText(capacity);
}

void CtryDialerWind::SetValueText(std::string_view) { }

void CtryDialerWind::SetFont(const NimFont& font)
{
    for (NimWind* child : Children())
        child->SetFont(font);
    // The item height depends on the font, so the number of visible items is worked out again.
    for (NimCombo* list : { m_countryList, m_cityList, m_numberList })
        FitDroppedList(*list);
}

void CtryDialerWind::EnableDialer(bool on)
{
    setEnabled(on);
    // Qt leaves a child that was disabled itself disabled when its parent is enabled, so each
    // child's own state is set too.
    for (NimWind* child : Children())
        child->Window()->setEnabled(on);
}

std::array<NimWind*, 4> CtryDialerWind::Children() const
{
    return { m_countryList, m_cityList, m_numberList, m_numberBox };
}

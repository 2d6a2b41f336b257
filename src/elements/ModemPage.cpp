/*
 * Keeps the dialling controls in step with the chosen location and registration method, and lets
 * Enter walk through them. RefreshDialControls looks the controls up by tag and sets their
 * visibility, text and enabled state; it runs before the page is shown and after a choice or group
 * change. SetPhoneNumbers only stores the two numbers, so they appear at the next refresh. Key
 * presses in a dialling field lead to MoveToNextDiallingField, which follows the page's tab order.
 */
#include "elements/ModemPage.h"

#include "elements/ActivationKey.h"
#include "elements/ChoiceGroup.h"
#include "elements/DialerControl.h"
#include "elements/FocusChain.h"
#include "elements/NimControl.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr FieldTag kLocationTag { std::string_view("LOCA") };
constexpr FieldTag kNumberTag { std::string_view("_CAL") };
constexpr FieldTag kPrefixTag { std::string_view("dlpr") };
constexpr FieldTag kModemOnlyTag { std::string_view("-HID") };
constexpr FieldTag kCountryDialerTag { std::string_view("-CTD") };
constexpr FieldTag kNumberLabelTag { std::string_view("-CLT") };
constexpr FieldTag kMethodTag { std::string_view(";MTH") };
constexpr FieldTag kModemMethodTag { std::string_view(";MDR") };

// Accepts null, so callers can hand on the result of a FindByTag that found nothing.
void Enable(NimWind* element, bool on)
{
    if (element && element->Window())
        element->Window()->setEnabled(on);
}

} // namespace

ModemPage::ModemPage(const ElementLine& line, NimWind* parent)
    : NimRegPage(line, parent)
{
}

ModemPage::~ModemPage() = default;

int ModemPage::HandleEvent(NimWind* source, int code, std::intptr_t param)
{
    if (code == evChoiceMade || code == evGroupChanged) {
        RefreshDialControls();
        return 1;
    }
    return NimRegPage::HandleEvent(source, code, param);
}

bool ModemPage::Show(bool on)
{
    // Done before the base class shows the page, so that it comes up with its controls already
    // set.
    if (on)
        RefreshDialControls();
    return NimRegPage::Show(on);
}

void ModemPage::SetPhoneNumbers(std::string_view tollFree, std::string_view direct)
{
    m_tollFreeNumber = tollFree;
    m_directNumber = direct;
}

void ModemPage::RefreshDialControls()
{
    NimWind* location = FindByTag(kLocationTag);
    NimWind* number = FindByTag(kNumberTag);
    NimWind* prefix = FindByTag(kPrefixTag);
    NimWind* modemOnly = FindByTag(kModemOnlyTag);
    NimWind* countryDialer = FindByTag(kCountryDialerTag);
    NimWind* numberLabel = FindByTag(kNumberLabelTag);

    if (location && number) {
        bool tollFree = NimControl::ValueOf(*location) == 0;
        // The toll-free number is fixed, so the user sees and edits only the direct one.
        number->Show(!tollFree);
        number->SetText(tollFree ? m_tollFreeNumber : m_directNumber);
        if (numberLabel)
            numberLabel->Show(!tollFree);
    }

    auto* methods = dynamic_cast<ChoiceGroup*>(FindByTag(kMethodTag));
    // Without a method group the enabled states stay as they are; the number and its label have
    // already been dealt with above.
    if (!methods)
        return;
    NimWind* modemMethod = FindByTag(kModemMethodTag);
    // False as well when the page has no ";MDR" element; the dialling controls are then disabled
    // as for any other method.
    bool modem = modemMethod && methods->CurrentChoice() == modemMethod;

    if (modemOnly)
        modemOnly->Show(modem);
    Enable(location, modem);
    Enable(prefix, modem);
    if (number) {
        // A dialer made of several controls enables its own parts, so it is told apart from a
        // plain field, where setting the element's window is enough.
        if (auto* dialer = dynamic_cast<DialerControl*>(number))
            dialer->EnableDialer(modem);
        else
            Enable(number, modem);
    }
    if (auto* dialer = dynamic_cast<DialerControl*>(countryDialer))
        dialer->EnableDialer(modem);
}

void ModemPage::keyPressEvent(QKeyEvent* event)
{
    QWidget* focused = focusWidget();
    if (!IsDiallingField(focused)) {
        NimRegPage::keyPressEvent(event);
        return;
    }
    if (elements::TakeActivationKey(*event, elements::ActivationKeys::Enter,
            [this, focused] { MoveToNextDiallingField(focused); }))
        return;
    NimRegPage::keyPressEvent(event);
}

bool ModemPage::IsDiallingField(const QWidget* widget)
{
    if (!widget)
        return false;
    // The country dialer carries the number under the number's tag in one edition and under
    // its own in the other; its lists and box are all part of the dialling details.
    for (const FieldTag& tag : { kNumberTag, kPrefixTag, kCountryDialerTag }) {
        NimWind* element = FindByTag(tag);
        QWidget* window = element ? element->Window() : nullptr;
        if (window && (window == widget || window->isAncestorOf(widget)))
            return true;
    }
    return false;
}

void ModemPage::MoveToNextDiallingField(QWidget* from)
{
    const std::vector<QWidget*> stops = elements::TabOrder(*this);
    // The focus may sit inside a compound control, such as a combo's line edit, which is no stop
    // of its own; the stop around it is then the starting point.
    auto at = std::find_if(stops.begin(), stops.end(),
        [from](QWidget* stop) { return stop == from || stop->isAncestorOf(from); });
    // Only the very next stop counts. If it is not a dialling field, or the order ends here, the
    // focus goes to the default button instead of wrapping round.
    if (at != stops.end() && ++at != stops.end() && IsDiallingField(*at)) {
        (*at)->setFocus(Qt::TabFocusReason);
        return;
    }
    if (QWidget* button = DefaultCommandButton())
        button->setFocus(Qt::TabFocusReason);
}

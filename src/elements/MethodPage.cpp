/*
 * Turns the choice made on the page into a method index and moves the registration on accordingly.
 * For the choose command, HandleEvent first reads the control through UpdateMethodFromControl,
 * then sends the base class one of two page commands, and for the web method also opens a stored
 * address. Addresses have to be added with AddWebAddress beforehand; with none, the page still
 * moves on but nothing is opened.
 */
#include "elements/MethodPage.h"

#include "elements/NimControl.h"
#include "platform/Shell.h"

namespace {

constexpr int kNextPageCommand = 2001;
constexpr int kForwardTwoCommand = 2005;

// The "-RMT" choices list the methods in another order than the method codes.
constexpr std::array<int, 5> kMethodForChoice = { 4, 1, 0, 3, 2 };

constexpr FieldTag kMethodChoiceTag { std::string_view("-RMT") };

} // namespace

MethodPage::MethodPage(const ElementLine& line, NimWind* parent)
    : NimRegPage(line, parent)
{
}

MethodPage::~MethodPage() = default;

int MethodPage::HandleEvent(NimWind* source, int code, std::intptr_t param)
{
    if (code == kChooseMethodCommand) {
        UpdateMethodFromControl(true);
        if (m_methodIndex == kWebMethod) {
            NimRegPage::HandleEvent(this, kNextPageCommand, 0);
            if (m_webIndex < m_webCount) {
                const std::string& address = m_webAddresses[static_cast<std::size_t>(m_webIndex)];
                // Only http, https and mailto are opened; the log names what was not.
                if (!platform::Shell::openUrl(address))
                    qWarning("The web address %s could not be opened.", address.c_str());
            }
        } else {
            NimRegPage::HandleEvent(this, kForwardTwoCommand, param);
        }
        return 1;
    }
    if (code == evGroupChanged)
        return 1;
    return NimRegPage::HandleEvent(source, code, param);
}

void MethodPage::AddWebAddress(std::string_view text)
{
    if (m_webCount >= kWebAddressCount)
        return;
    m_webAddresses[static_cast<std::size_t>(m_webCount++)] = text;
}

int MethodPage::GetMethodCode(std::string* code) const
{
    // The index needs no range check: it starts at kWebMethod and is set only from
    // kMethodForChoice, whose values are 0 to 4.
    if (code)
        *code = kMethodCodes[static_cast<std::size_t>(m_methodIndex)];
    return m_methodIndex;
}

void MethodPage::UpdateMethodFromControl(bool apply)
{
    NimWind* choice = FindByTag(kMethodChoiceTag);
    if (!choice || !apply)
        return;
    std::int32_t value = NimControl::ValueOf(*choice);
    // Choice 2 gives method 0, code ";MDR", and choice 0 gives method 4, the web method. A value
    // of -1 or 5 changes nothing.
    if (value >= 0 && value < static_cast<std::int32_t>(kMethodForChoice.size()))
        m_methodIndex = kMethodForChoice[static_cast<std::size_t>(value)];
}

const std::string& MethodPage::WebAddress(int index) const
{
    // Static, so that the reference returned for an index out of range stays valid after the call.
    static const std::string kNone;
    if (index < 0 || index >= m_webCount)
        return kNone;
    return m_webAddresses[static_cast<std::size_t>(index)];
}

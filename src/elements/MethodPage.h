#pragma once

#include "elements/NimRegPage.h"

#include <array>
#include <string>
#include <string_view>

struct ElementLine;

/// The page where the user picks the registration method; for the web-site method it hands
/// the user to the vendor's site itself.
class MethodPage : public NimRegPage {
public:
    /// Sent by the page's buttons to act on the method chosen in the "-RMT" control.
    static constexpr int kChooseMethodCommand = 822;
    static constexpr int kWebAddressCount = 5;
    static constexpr int kWebMethod = 4;
    static constexpr std::array<std::string_view, 5> kMethodCodes
        = { ";MDR", ";EMR", ";BRR", ";FMR", ";INT" };

    MethodPage(const ElementLine& line, NimWind* parent);
    ~MethodPage() override;

    /// 822 moves on by the chosen method; group changes stop here.
    int HandleEvent(NimWind* source, int code, std::intptr_t param) override;

    /// Keeps the first five addresses; later ones are ignored.
    virtual void AddWebAddress(std::string_view text);
    /// The method index; its four-character code goes to code when given.
    virtual int GetMethodCode(std::string* code = nullptr) const;
    /// Takes the method from the "-RMT" control when apply is set. A value with no method
    /// leaves the method as it was.
    virtual void UpdateMethodFromControl(bool apply);

    [[nodiscard]] int WebAddressCount() const { return m_webCount; }
    const std::string& WebAddress(int index) const;

private:
    std::array<std::string, kWebAddressCount> m_webAddresses;
    int m_webCount = 0;
    int m_webIndex = 0;
    int m_methodIndex = kWebMethod;
};

#pragma once

#include "elements/NimRegPage.h"

#include <string>
#include <string_view>

class QKeyEvent;
class QWidget;
struct ElementLine;

/// The page of the modem method, which keeps its dial controls in step with the chosen
/// location and method.
class ModemPage : public NimRegPage {
public:
    ModemPage(const ElementLine& line, NimWind* parent);
    ~ModemPage() override;

    /// Choices and group changes refresh the dial controls and stop here.
    int HandleEvent(NimWind* source, int code, std::intptr_t param) override;
    /// Refreshes the dial controls before showing the page.
    bool Show(bool on) override;

    virtual void SetPhoneNumbers(std::string_view tollFree, std::string_view direct);
    /// The number to call follows the location (toll-free or direct); the dial controls are
    /// enabled only while the modem method is chosen.
    virtual void RefreshDialControls();

    const std::string& TollFreeNumber() const { return m_tollFreeNumber; }
    const std::string& DirectNumber() const { return m_directNumber; }

protected:
    /// Enter in a field of the dialling details moves on to the next one, and from the last
    /// to the button that places the call: a number typed halfway is never dialled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsDiallingField(const QWidget* widget);
    void MoveToNextDiallingField(QWidget* from);

    std::string m_tollFreeNumber;
    std::string m_directNumber;
};

#pragma once

#include "comms/HayesDevice.h"

#include <string_view>

/// The device of the modem session: a Hayes modem reached through the telephony line manager,
/// which places the call and hands over the connected port.
class TapiHayes : public HayesDevice {
public:
    explicit TapiHayes(std::string_view name);
    /// Hangs up.
    ~TapiHayes() override;

    /// Dials through the line manager; true once connected, with the call's port configured.
    /// The second argument is accepted and left untouched.
    [[nodiscard]] virtual bool DialNumber(std::string_view number, void* unused = nullptr);
    /// Closes the line and lets go of the port.
    virtual void HangUp();
};

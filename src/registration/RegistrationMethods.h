#pragma once

#include "registration/RegistrationHost.h"

#include <array>
#include <string_view>

class Packet;

/// One way of sending the registration, as the method page and ";MTH" name it.
struct RegistrationMethod {
    /// The four-character code stored under ";MTH".
    std::string_view code;
    /// Sends the record (the user fields as packet records); null for a method that sends
    /// nothing from here, such as the web site the method page opens itself.
    Delivery (*run)(RegistrationHost& host, const Packet& record);
    /// The outcome letter stored when the registration went out.
    char successLetter;
};

namespace registration {

[[nodiscard]] Delivery RunModem(RegistrationHost& host, const Packet& record);
[[nodiscard]] Delivery RunEmail(RegistrationHost& host, const Packet& record);
[[nodiscard]] Delivery RunMailInCard(RegistrationHost& host, const Packet& record);
[[nodiscard]] Delivery RunFaxForm(RegistrationHost& host, const Packet& record);
[[nodiscard]] Delivery RunInternet(RegistrationHost& host, const Packet& record);

/// The methods, in the order of their numbers; an unknown code is the first, the modem.
inline constexpr std::array kMethods = {
    RegistrationMethod { ";MDR", &RunModem, 'M' },
    RegistrationMethod { ";EMR", &RunEmail, 'E' },
    RegistrationMethod { ";BRR", &RunMailInCard, 'B' },
    RegistrationMethod { ";FMR", &RunFaxForm, 'B' },
    RegistrationMethod { ";INT", nullptr, 'F' },
    RegistrationMethod { ";FTP", nullptr, 'F' },
    RegistrationMethod { ";LID", nullptr, 'F' },
    RegistrationMethod { ";NET", &RunInternet, 'I' },
};

/// The number of the method with the code, or 0 (the modem) for any other text.
[[nodiscard]] int FindMethod(std::string_view code);

} // namespace registration

#pragma once

#include <exception>

/// Ends a packet exchange: time-outs, too many retries, a closed line or Cancel. The modem
/// session catches it and tells the user.
class ExchangeFailure : public std::exception {
public:
    static constexpr int kCode = -1;

    const char* what() const noexcept override;
    [[nodiscard]] int code() const { return kCode; }
};

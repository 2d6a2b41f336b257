#pragma once

#include "brevant-line/LineEnd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace peers {

struct PeerOptions;

/// The X.28 PAD of the packet network, between the modem's CONNECT and the server: its wake-up,
/// the network identity and password, its parameters (echo among them) and the call to the
/// server's address. Once the call is connected it passes everything through.
class X28Pad {
public:
    using Bytes = LineEnd::Bytes;
    using Time = LineEnd::Time;

    class Host : public virtual LineEnd {
    public:
        /// The call to the server's address is connected.
        virtual void PadConnected() = 0;
    };

    X28Pad(Host& host, const PeerOptions& options);

    /// Asleep, waiting for the program's wake-up dots.
    void Start();
    /// Off, with any call it was placing dropped.
    void Stop();
    /// A byte from the program while the PAD is in command mode.
    void Byte(std::uint8_t byte);
    /// The call placed has come through, once it is due.
    void ConnectCall();

    /// Off or connected: the program's bytes are the server's.
    [[nodiscard]] bool PassesThrough() const
    {
        return m_state == State::Off || m_state == State::Connected;
    }
    [[nodiscard]] const std::optional<Time>& CallDue() const { return m_callDue; }

private:
    enum class State { Off, Asleep, AwaitIdentity, AwaitPassword, Active, Calling, Connected };

    void Line(const std::string& line);
    void Command(const std::string& line);
    void Call(const std::string& address);
    void Answer(const char* what, const std::string& text);

    Host& m_host;
    const PeerOptions& m_options;
    State m_state = State::Off;
    std::string m_line;
    bool m_echo = true;
    std::optional<Time> m_callDue;
};

} // namespace peers

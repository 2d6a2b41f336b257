#pragma once

#include "brevant-line/LineEnd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace peers {

struct PeerOptions;

/// The Hayes modem at the far end of the line: its command interpreter, the dial, the "+++"
/// escape with its guard times, and the call it carries. Online, what the program sends passes
/// on to the host's far end (the PAD or the server).
class HayesModem {
public:
    using Bytes = LineEnd::Bytes;
    using Time = LineEnd::Time;

    class Host : public virtual LineEnd {
    public:
        /// The speed the program set on its side of the line.
        [[nodiscard]] virtual int LineSpeed() const = 0;
        /// The dial connected: the far end starts.
        virtual void CallConnected() = 0;
        /// The modem went on hook during a call: the far end stops.
        virtual void CallEnded() = 0;
        /// A byte the modem passes on while online.
        virtual void Online(std::uint8_t byte) = 0;
    };

    HayesModem(Host& host, const PeerOptions& options);

    /// A byte from the program.
    void Byte(std::uint8_t byte);
    /// The dial's outcome, once it is due.
    void FinishDial();
    /// The silence after a "+++" has lasted its guard time: command mode, and its OK.
    void EndEscape();
    /// The far end hung up: command mode on an open port, with NO CARRIER.
    void CarrierLost();
    /// The line itself was hung up.
    void LineClosed() { m_callUp = false; }

    [[nodiscard]] const std::optional<Time>& DialDue() const { return m_dialDue; }
    [[nodiscard]] const std::optional<Time>& EscapeDue() const { return m_escapeDue; }
    [[nodiscard]] bool CallUp() const { return m_callUp; }
    /// A call is up and the modem passes data rather than reading commands.
    [[nodiscard]] bool Carrying() const { return m_callUp && m_state == State::Online; }

private:
    enum class State { Command, Dialing, Online };

    void OnlineByte(std::uint8_t byte, Time now);
    void Line(const std::string& line);
    // Runs the commands after "AT"; false when the line has answered already.
    bool Commands(const std::string& commands);
    void Dial(const std::string& commands, std::size_t& i);
    void Reply(const std::string& words, int code);
    [[nodiscard]] bool AtRightSpeed() const;

    Host& m_host;
    const PeerOptions& m_options;
    State m_state = State::Command;
    bool m_echo = true;
    bool m_quiet = false;
    bool m_verbal = true;
    bool m_callUp = false;
    std::string m_commandLine;
    std::string m_dialOutcome;
    std::optional<Time> m_dialDue;
    int m_pendingPlus = 0;
    Time m_lastInTime = -1e18;
    std::optional<Time> m_escapeDue;
};

} // namespace peers

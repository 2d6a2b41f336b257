#pragma once

#include "platform/SerialPort.h"
#include "protocol/ServerExchange.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {
class VirtualTime;
}

namespace progresstest {

/// A Hayes modem and the registration server behind it, in place of the system's ports while
/// this lives, on virtual time: the program's waits on the port move the clock on to the
/// modem's next answer. The port has no modem lines (as a pseudo-terminal): closing it hangs
/// the modem up.
class VirtualModem final : public platform::SerialPorts {
public:
    struct Setup {
        /// CONNECT this long after the dial; never when negative.
        int dialMs = 1000;
        /// The server sends its start packet at once after CONNECT; without it the far end
        /// says nothing (a PAD that never prompts).
        bool server = true;
        /// The server answers the registration; otherwise it stores it for ever.
        bool reply = true;
        /// The far end hears the program at this rate; 0 at once.
        int lineRate = 0;
        /// Noise from the far end while the call is up, in bytes a second.
        int chatterPerSecond = 0;
        /// "+++" is data: only closing the line ends the call.
        bool ignoreEscape = false;
        int guardMs = 1000;
    };

    VirtualModem(testsupport::VirtualTime& time, Setup setup);
    ~VirtualModem() override;

    std::shared_ptr<platform::SerialPort> Make() override;

    /// Called once, when the program first sends data on a connected call.
    void OnFirstData(std::function<void()> callback) { m_onFirstData = std::move(callback); }
    /// What the program wrote while the call was up and the modem passed it on, from atMs on.
    std::string DataSentFrom(std::int64_t atMs) const;
    /// When the line was closed; nothing while it is open.
    std::optional<std::int64_t> ClosedAt() const { return m_closedAt; }
    /// When the call ended, by ATH, the escape and ATH, or the line's close.
    std::optional<std::int64_t> CallEndedAt() const { return m_callEndedAt; }

private:
    class Port;
    class Server;
    enum class Mode { Command, Dialing, Online, Escaped };
    struct Timed {
        std::int64_t due;
        std::uint8_t byte;
    };

    std::int64_t Now() const;
    // Everything due by now happens.
    void Update();
    std::optional<std::int64_t> NextEvent() const;
    int Available();
    void FromProgram(std::uint8_t byte);
    void CommandLine(const std::string& line);
    void Answer(const std::string& words);
    void Connect();
    void EndCall();
    void Closed();

    testsupport::VirtualTime& m_time;
    Setup m_setup;
    Mode m_mode = Mode::Command;
    std::string m_line;
    std::deque<std::uint8_t> m_out;
    std::deque<Timed> m_toServer;
    std::optional<std::int64_t> m_connectDue;
    std::optional<std::int64_t> m_escapeDue;
    std::int64_t m_lastIn = 0;
    int m_plus = 0;
    std::int64_t m_noiseFrom = 0;
    std::int64_t m_serverBusyUntil = 0;
    std::vector<std::pair<std::int64_t, std::uint8_t>> m_data;
    std::optional<std::int64_t> m_closedAt;
    std::optional<std::int64_t> m_callEndedAt;
    std::unique_ptr<Server> m_server;
    std::function<void()> m_onFirstData;
    std::minstd_rand m_random { 7 };
    platform::ScopedService<platform::SerialPorts> m_use { *this };
};

} // namespace progresstest

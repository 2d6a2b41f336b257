#pragma once

#include "platform/SerialPort.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {
class VirtualTime;
}

namespace commstest {

/// An X.28 PAD at the far end of a line in memory, in place of the system's ports while this
/// lives: it answers each line the program sends as the line simulator's PAD does, at once,
/// and says nothing for the answers it is told to leave out. Waits for an answer that never
/// comes pass on virtual time.
class MemoryPad final : public platform::SerialPorts {
public:
    struct Options {
        std::string banner = "SITA NETWORK";
        std::string identity = "46V81Q07";
        std::string password = "73R25N94";
        std::string address = "311061755014";
        /// Of "banner", "prompt", "active" and "connected".
        std::set<std::string> omit {};
        /// How long the network takes to connect the call.
        int callDelayMs = 0;
    };

    MemoryPad(testsupport::VirtualTime& time, Options options);
    ~MemoryPad() override;

    std::shared_ptr<platform::SerialPort> Make() override;

    /// What the PAD heard and did, as the simulator records it: "pad-in <line>",
    /// "pad-omitted <answer>", "pad-refused identity", "pad handover".
    const std::vector<std::string>& Record() const { return m_record; }
    std::vector<std::string> Heard() const;

private:
    class Port;
    enum class State { Asleep, AwaitIdentity, AwaitPassword, Active, Connected };

    void Byte(char byte);
    void Line(const std::string& line);
    void ActiveLine(const std::string& line);
    void Answer(const char* what, const std::string& text);
    /// The call connects once its delay is over.
    void Connect();

    testsupport::VirtualTime& m_time;
    Options m_options;
    State m_state = State::Asleep;
    bool m_echo = true;
    std::optional<std::int64_t> m_callDue;
    std::string m_line;
    std::string m_audible;
    std::vector<std::string> m_record;
    std::unique_ptr<platform::ScopedService<platform::SerialPorts>> m_use;
};

} // namespace commstest

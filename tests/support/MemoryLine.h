#pragma once

#include "platform/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class VirtualTime;

/// A far end in memory, in place of the system's ports while this lives: any path opens,
/// and the far end's bytes come in turns, separated by kTurnMark. A turn is heard once the
/// program has written something or has found the line quiet, as a modem answers a command
/// or a server speaks in its own time; readers take at most chunk bytes at once. When every
/// turn has been read, the far end has hung up (the line fails), or, when loaded so, stays
/// on the line and says nothing more. A wait for input on a quiet line moves the virtual
/// clock on by its length.
class MemoryLine final : public platform::SerialPorts {
public:
    static constexpr std::string_view kTurnMark = "~~~";

    explicit MemoryLine(VirtualTime& time);
    ~MemoryLine() override;

    enum class AtTheEnd { HangUp, StayQuiet };
    void Load(std::string_view turns, int chunk, AtTheEnd end = AtTheEnd::HangUp);
    /// What the program has written to the port since the last Load.
    const std::string& Written() const { return m_written; }

    std::shared_ptr<platform::SerialPort> Make() override;

private:
    class Port;
    friend class Port;

    void NextTurn();
    // The bytes a reader may take now; -1 once the far end has said everything and gone.
    int Available();

    VirtualTime& m_time;
    std::vector<std::string> m_turns;
    std::size_t m_nextTurn = 0;
    std::string m_audible;
    std::size_t m_chunk = 1;
    bool m_quiet = false;
    AtTheEnd m_end = AtTheEnd::HangUp;
    std::string m_written;
    platform::ScopedService<platform::SerialPorts> m_use { *this };
};

} // namespace testsupport

#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace commstest {

/// A Hayes modem on the master side of a pseudo-terminal, answering from its own thread:
/// OK to every command, and to a dial the reply set for the number (silence when it is
/// empty). After CONNECT it only records, until "+++" brings it back to commands.
class ScriptedModem {
public:
    struct Outcome {
        /// The result words, such as "CONNECT 2400" or "BUSY"; empty for silence.
        std::string reply;
        /// Bytes sent straight after the reply, in the same write.
        std::string trailing;
    };

    ScriptedModem();
    ~ScriptedModem();
    ScriptedModem(const ScriptedModem&) = delete;
    ScriptedModem& operator=(const ScriptedModem&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }

    /// The answer to a dial of number; unlisted numbers get "NO CARRIER".
    void SetOutcome(const std::string& number, Outcome outcome);
    /// While set, commands get no answer at all.
    void SetSilent(bool silent) { m_silent = silent; }

    /// Everything the line has carried to the modem so far.
    std::string Received() const;
    /// Waits until the received bytes contain text.
    bool WaitForReceived(std::string_view text, std::chrono::milliseconds limit) const;
    /// Writes to the line, as the far end.
    bool Send(std::string_view bytes);
    /// Closes the master: the line hangs up.
    void HangUp();

private:
    void Run();
    void Handle(char byte);
    void Command(const std::string& line);
    void Write(std::string_view bytes);

    mutable std::mutex m_mutex;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::map<std::string, Outcome> m_outcomes;
    std::string m_received;
    std::string m_line;
    bool m_online = false;
    bool m_dialling = false;
    int m_plusCount = 0;
    std::atomic<bool> m_silent { false };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace commstest

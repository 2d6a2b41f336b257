#pragma once

#include "brevant-line/CallBridge.h"
#include "brevant-line/HayesModem.h"
#include "brevant-line/PeerOptions.h"
#include "brevant-line/PtyMaster.h"
#include "brevant-line/TlsBridge.h"
#include "brevant-line/X28Pad.h"
#include "protocol/FrameReader.h"
#include "protocol/ServerExchange.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace peers {

/// The far end of the line on one pseudo-terminal: a Hayes modem (HayesModem), the X.28 PAD of
/// a packet network (X28Pad), the registration server behind them (the shared ServerExchange),
/// and a fault injector between the server and the line. Single-threaded: one loop polls the
/// line and standard input and runs whatever falls due.
class LinePeer : private ServerExchange::Peer, private HayesModem::Host, private X28Pad::Host {
public:
    explicit LinePeer(PeerOptions options);
    ~LinePeer();
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    /// Opens the line, announces it and runs until standard input ends; the exit code.
    [[nodiscard]] int Run();

private:
    using Bytes = std::vector<std::uint8_t>;
    using Time = double;

    struct Timed {
        std::uint8_t byte;
        Time due;
    };

    [[nodiscard]] Time Now() const override;
    [[nodiscard]] Time Scaled(int simulatedMs) const override;
    [[nodiscard]] Time ByteTime() const;
    void ToLine(const Bytes& bytes) override;

    // The line.
    void QueueOut(const Bytes& bytes, Time firstDue, Time gap);
    void FlushOut();
    void ReadLine();
    void ReleaseIn();
    void HandleByte(std::uint8_t byte);
    void HangUp(const std::string& reason);
    void DropCall(const std::string& reason);
    void ReadCommands();
    // The call carried on to a TCP service.
    void StartBridge();
    void ReadBridge();

    void RunDue(Time now);
    [[nodiscard]] Time NextWake(Time now) const;

    // What the modem and the PAD hand on.
    [[nodiscard]] int LineSpeed() const override;
    void CallConnected() override;
    void CallEnded() override;
    void Online(std::uint8_t byte) override;
    void PadConnected() override;

    // The registration server.
    void StartServer();
    void SendStart();
    void ServerByte(std::uint8_t byte);
    void FlushNoise();
    void ServerFrame(Bytes frame);
    void ServerTimeout();
    void SendReply();
    void SendFrame(const Bytes& frame, const char* what) override;
    void RegistrationReceived(std::vector<Bytes> payloads) override;
    void ExchangeFinished(ServerExchange::Outcome outcome) override;
    [[nodiscard]] bool Tracing() const override { return m_log != nullptr; }
    void Trace(const std::string& line) override { Record(line); }
    void Finish(const std::string& result);
    std::string FaultFor(bool outgoing, int index);

    void Record(const std::string& line) override;
    void PrintRegistration(const std::vector<Bytes>& payloads);
    void RecordBytes(std::FILE* file, const std::uint8_t* bytes, std::size_t count);

    PeerOptions m_options;
    // Before the line, so the line's hang-up reaches the bridge before it stops.
    TlsBridge m_tls;
    PtyMaster m_pty;
    CallBridge m_bridge;
    bool m_bridgeEnded = false;
    std::mt19937 m_random;
    bool m_exit = false;
    bool m_stdinOpen = true;
    std::string m_stdinLine;

    std::deque<Timed> m_out;
    Time m_lastOutDue = 0;
    long m_outWritten = 0;
    long m_outQueued = 0;
    long m_hangupAfterOut = -1;
    long m_dropAfterPackets = -1;
    std::deque<Timed> m_in;
    Time m_lastInDue = 0;
    long m_inReleased = 0;
    Time m_lastActivity = 0;

    HayesModem m_modem;
    X28Pad m_pad;

    ServerExchange m_exchange;
    FrameReader m_reader;
    /// From the server's start until the call drops, including the delay before its start.
    bool m_serverOn = false;
    std::optional<Time> m_startDue;
    std::optional<Time> m_replyDue;
    Bytes m_noise;
    int m_inFrames = 0;
    int m_outFrames = 0;
    bool m_finished = false;

    std::FILE* m_log = nullptr;
    std::FILE* m_inFile = nullptr;
    std::FILE* m_outFile = nullptr;
};

} // namespace peers

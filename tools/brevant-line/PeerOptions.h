#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace peers {

/// What the simulated line does, from its command line. Durations are in milliseconds of
/// simulated time; the time factor turns them into real time.
struct PeerOptions {
    // The modem.
    bool modem = false;
    /// Outcome per dialled number (digits only): CONNECT, BUSY, NOCARRIER, NOANSWER,
    /// NODIALTONE, ERROR or SILENT.
    std::map<std::string, std::string> dialOutcomes;
    std::string defaultOutcome = "CONNECT";
    std::string connectText = "CONNECT 2400";
    /// The modem answers commands only while the line runs at this speed; 0 for any.
    int modemSpeed = 0;
    int dialDelayMs = 1000;
    int guardMs = 1000;

    // The X.28 PAD of the packet network, between the modem's CONNECT and the server.
    bool pad = false;
    /// The greeting that answers the wake-up dots.
    std::string padBanner = "SITA NETWORK";
    std::string padIdentity = "46V81Q07";
    std::string padPassword = "73R25N94";
    std::string padAddress = "311061755014";
    /// Answers the PAD leaves out, though it goes on as if it had sent them: banner, prompt,
    /// active, connected.
    std::set<std::string> padOmit;
    /// The PAD echoes what it is sent, as a PAD does until "SET 2:0" turns its echo off.
    bool padEcho = true;
    /// How long the network takes to connect a call before the PAD says so.
    int padCallDelayMs = 0;

    // The registration server.
    bool server = true;
    /// Without a modem the server starts when its standard input says "go".
    bool waitGo = false;
    int startDelayMs = 1000;
    int replyDelayMs = 200;
    /// Silence after which the server asks again (NAK) or resends its reply: longer than the
    /// program's four seconds of silence inside a frame, shorter than its ten before one.
    int timeoutMs = 5000;
    int resendLimit = 8;
    int expectPackets = 3;
    std::vector<std::uint8_t> replyPayload;
    /// The reply was given (--reply-hex or --reply-file), even if it holds no command.
    bool replyGiven = false;
    /// Each registration received, as one JSON line; "-" for standard output.
    std::string jsonPath;
    /// The reply's type; any other than 'D' goes bare, without a payload.
    char replyType = 'D';
    int replySequence = 1;
    std::uint32_t startLength = 2;
    bool silent = false;
    /// The server falls silent after sending this many frames; -1 for never.
    int silentAfterOut = -1;
    bool endless = false;
    /// From CONNECT on, the line carries noise for as long as the call is up.
    bool chatter = false;
    // The modem takes "+++" for data: only DTR, or the line's end, hangs it up.
    bool ignoreEscape = false;

    // The line and its faults.
    double timeFactor = 1.0;
    /// Paces both directions at this many bits per second, 10 bits a byte; 0 for no pacing.
    int lineRate = 0;
    long hangupAfterIn = -1;
    long hangupAfterOut = -1;
    /// Faults by frame number, counted from 1 in each direction: drop, corrupt, duplicate,
    /// delay, garbage, huge, bytewise, hangup.
    std::map<int, std::string> faultOut;
    std::map<int, std::string> faultIn;
    /// One fault class applied at random to each frame with the given rate.
    std::string randomFault;
    double faultRate = 0.0;
    unsigned seed = 1;
    int delayFaultMs = 1500;
    int bytewiseGapMs = 150;

    std::string recordDir;
    /// Listen for one TCP connection instead of opening a pseudo-terminal (a modem-over-IP
    /// bridge); port 0 takes any free one.
    bool listen = false;
    std::string listenHost = "127.0.0.1";
    int listenPort = 0;
    /// With --modem: once the modem has answered, the call goes on to this TCP service (as a
    /// modem bank bridges answered calls) instead of the simulated server. Port 0 for none.
    std::string bridgeHost = "127.0.0.1";
    int bridgePort = 0;
    /// With --listen: the connection speaks TLS with this certificate chain and key (PEM).
    std::string tlsCertificate;
    std::string tlsKey;
    bool exitWhenDone = false;
    bool hangupWhenDone = false;
    /// The far end ends the call when done, or after accepting this many data packets (-1
    /// for never): the modem says NO CARRIER and reads what follows as commands.
    bool dropWhenDone = false;
    long dropAfterPackets = -1;
};

/// Parses the arguments; nothing, with the reason in error, when they are wrong.
[[nodiscard]] std::optional<PeerOptions> ParsePeerOptions(
    const std::vector<std::string>& args, std::string& error);

const char* PeerUsage();

} // namespace peers

/*
 * Plays the far end of a serial line for a program under test. Run's loop reads what the program
 * sends into m_in, releases each byte when it is due, and HandleByte routes it to the modem, the
 * bridge, the PAD or the server. Answers go the other way: the exchange calls SendFrame, which may
 * inject a fault, and QueueOut gives each byte a due time in m_out for FlushOut to write. HangUp
 * closes the line for good, DropCall ends only the call, and Finish reports the result once. A
 * step that blocks holds up the timers.
 */
#include "brevant-line/LinePeer.h"

#include "brevant-line/Registration.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace peers {

namespace {

// Bytes outside frames gather up to this many, so the log gets a line for a run of them rather
// than one for each byte.
constexpr std::size_t kNoiseChunk = 64;
// Without a rate the endless noise would have no pace and go out as fast as the line takes it.
constexpr int kDefaultEndlessRate = 2400;
constexpr int kGarbageSize = 12;

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    return peers::Hex(bytes.data(), bytes.size());
}

// A reply carrying one command that sets a field, when the test gives none.
std::vector<std::uint8_t> DefaultReply()
{
    const std::string value = "Peer";
    // The eighth byte counts what follows it: four letters, the value's length byte and the value,
    // here 4 + 1 + 4 = 9. It is a single byte, so the value may have at most 250 characters.
    std::vector<std::uint8_t> record
        = { 'S', 'E', 'T', 'F', 0, 0, 0, static_cast<std::uint8_t>(4 + 1 + value.size()), 'L', 'N',
              'A', 'M', static_cast<std::uint8_t>(value.size()) };
    for (const char c : value)
        record.push_back(static_cast<std::uint8_t>(c));
    return record;
}

ServerExchange::Settings ExchangeSettings(const PeerOptions& options)
{
    ServerExchange::Settings settings;
    settings.expectPackets = options.expectPackets;
    settings.resendLimit = options.resendLimit;
    settings.startLength = options.startLength;
    settings.replyType = options.replyType;
    settings.replySequence = static_cast<std::uint8_t>(options.replySequence);
    return settings;
}

} // namespace

// The class declares m_options first, so it is filled before the members that read it; the
// parameter has been moved from by then. The modem keeps a reference to m_options, not a copy.
LinePeer::LinePeer(PeerOptions options)
    : m_options(std::move(options))
    , m_random(m_options.seed)
    , m_modem(*this, m_options)
    , m_pad(*this, m_options)
    , m_exchange(*this, ExchangeSettings(m_options))
{
    // An empty reply that was asked for stays empty; only a missing one gets the default.
    if (m_options.replyPayload.empty() && !m_options.replyGiven)
        m_options.replyPayload = DefaultReply();
    // A file that cannot be opened stays null, and Record and RecordBytes then skip it.
    if (!m_options.recordDir.empty()) {
        m_log = std::fopen((m_options.recordDir + "/peer.log").c_str(), "w");
        m_inFile = std::fopen((m_options.recordDir + "/in.bin").c_str(), "wb");
        m_outFile = std::fopen((m_options.recordDir + "/out.bin").c_str(), "wb");
    }
    // Working copies, because a "hangup" fault may lower the first and ServerFrame switches the
    // second off after use.
    m_hangupAfterOut = m_options.hangupAfterOut;
    m_dropAfterPackets = m_options.dropAfterPackets;
}

LinePeer::~LinePeer()
{
    for (std::FILE* file : { m_log, m_inFile, m_outFile }) {
        if (file)
            std::fclose(file);
    }
}

LinePeer::Time LinePeer::Now() const
{
    using namespace std::chrono;
    // The steady clock never steps back, so due times stay comparable when the system time is set.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

LinePeer::Time LinePeer::Scaled(int simulatedMs) const
{
    // With a factor of 0.01, 15000 simulated milliseconds last 150 real ones.
    return simulatedMs * m_options.timeFactor;
}

LinePeer::Time LinePeer::ByteTime() const
{
    // Zero means no pacing. Otherwise a byte costs ten bits on the line, so 2400 bits a second
    // gives 10000 / 2400, about 4.17 ms, before the time factor.
    const int rate = m_options.lineRate > 0
        ? m_options.lineRate
        : (m_options.endless && m_serverOn ? kDefaultEndlessRate : 0);
    return rate > 0 ? 10000.0 / rate * m_options.timeFactor : 0.0;
}

void LinePeer::Record(const std::string& line)
{
    if (!m_log)
        return;
    std::fprintf(m_log, "%s\n", line.c_str());
    std::fflush(m_log);
}

void LinePeer::PrintRegistration(const std::vector<Bytes>& payloads)
{
    const Registration registration = DecodeRegistration(payloads);
    std::fputs(DescribeRegistration(registration).c_str(), stdout);
    std::fflush(stdout);
    if (m_options.jsonPath.empty())
        return;
    const std::string line = RegistrationJson(registration) + "\n";
    if (m_options.jsonPath == "-") {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    // Opened to append, so each registration adds one line. A failure is reported but does not end
    // the run.
    if (std::FILE* file = std::fopen(m_options.jsonPath.c_str(), "a")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    } else {
        std::fprintf(stderr, "brevant-line: cannot write %s: %s\n", m_options.jsonPath.c_str(),
            std::strerror(errno));
    }
}

void LinePeer::RecordBytes(std::FILE* file, const std::uint8_t* bytes, std::size_t count)
{
    if (!file || count == 0)
        return;
    std::fwrite(bytes, 1, count, file);
    std::fflush(file);
}

int LinePeer::Run()
{
    if (m_options.listen) {
        if (!m_options.tlsCertificate.empty()) {
            std::string error;
            if (!m_tls.Load(m_options.tlsCertificate, m_options.tlsKey, error)) {
                std::fprintf(stderr, "brevant-line: %s\n", error.c_str());
                return 2;
            }
            m_pty.UseTls(&m_tls);
        }
        if (!m_pty.Listen(m_options.listenHost, m_options.listenPort)) {
            std::fprintf(stderr, "brevant-line: cannot listen on %s:%d: %s\n",
                m_options.listenHost.c_str(), m_options.listenPort, std::strerror(errno));
            return 2;
        }
        // Printed and flushed before Accept waits, so that whoever starts the tool can learn the
        // address to connect to.
        std::printf("LISTEN %s\n", m_pty.ListenAddress().c_str());
        std::fflush(stdout);
        if (!m_pty.Accept())
            return 0;
        std::printf("CONNECTED %s\n", m_pty.SlavePath().c_str());
        std::fflush(stdout);
    } else if (!m_pty.Open()) {
        std::fprintf(stderr, "brevant-line: no pseudo-terminal: %s\n", std::strerror(errno));
        return 2;
    } else {
        std::printf("PTY %s\n", m_pty.SlavePath().c_str());
        std::fflush(stdout);
    }
    Record("line " + m_pty.SlavePath());
    m_lastActivity = Now();
    // Zero is handled here because HandleByte looks at the limit only after a byte, and only when
    // it is above zero.
    if (m_options.hangupAfterIn == 0)
        HangUp("after 0 bytes in");
    // With a modem the far end starts in CallConnected. Without one no dial will come, so it
    // starts now, or on "go" if the options ask for that.
    if (!m_options.modem && m_options.pad)
        m_pad.Start();
    else if (!m_options.modem && m_options.server && !m_options.waitGo)
        StartServer();

    while (!m_exit) {
        const Time now = Now();
        RunDue(now);
        const bool chattering = m_options.chatter && m_modem.Carrying();
        const bool endless = m_options.endless && m_serverOn
            && m_exchange.state() == ServerExchange::State::Done && !m_finished;
        // Tops the queue up only when it runs low, so the noise keeps the line busy without m_out
        // growing endlessly.
        if ((endless || chattering) && m_pty.IsOpen() && m_out.size() < 64) {
            Bytes noise(64);
            for (std::uint8_t& b : noise)
                b = static_cast<std::uint8_t>(m_random() & 0xFF);
            QueueOut(noise, now, 0);
        }
        ServerTimeout();
        FlushOut();
        // DropCall clears m_out, so the call is kept until the bridge's last bytes have been
        // written.
        if (m_bridgeEnded && m_out.empty()) {
            m_bridgeEnded = false;
            DropCall("bridge closed");
        }
        ReleaseIn();

        const Time wake = NextWake(now);
        const Time left = wake - Now();
        // Rounded up to whole milliseconds: 0.2 ms left gives 1, not 0, which would make the loop
        // spin until the byte is due.
        const int timeout = left <= 0 ? 0 : static_cast<int>(std::min<Time>(left + 0.999, 1000));
        // Asks for room to write only when a byte is due; a line that is ready to take data would
        // otherwise cut the wait short.
        const bool wantWrite = !m_out.empty() && m_out.front().due <= Now();
        const PtyMaster::Ready ready
            = m_pty.Wait(timeout, wantWrite, m_stdinOpen, m_bridge.Descriptor());
        if (ready.failed)
            break;
        if (ready.other)
            ReadBridge();
        if (ready.line)
            ReadLine();
        if (ready.input)
            ReadCommands();
        if (!m_stdinOpen)
            m_exit = true;
    }
    // What the program sent before the end still counts: take it in without pacing.
    if (m_pty.IsOpen())
        ReadLine();
    // Zero is earlier than the clock's reading, so ReleaseIn takes these bytes at once.
    for (Timed& pending : m_in)
        pending.due = 0;
    ReleaseIn();
    FlushNoise();
    return 0;
}

void LinePeer::RunDue(Time now)
{
    if (m_modem.DialDue() && now >= *m_modem.DialDue())
        m_modem.FinishDial();
    if (m_modem.EscapeDue() && now >= *m_modem.EscapeDue()) {
        // A byte already on its way counts as one that broke the silence in time.
        if (m_pty.IsOpen())
            ReadLine();
        ReleaseIn();
    }
    // Asked again because a released byte may have called the escape off. Bytes still waiting in
    // m_in put the decision off until they are released.
    if (m_modem.EscapeDue() && now >= *m_modem.EscapeDue() && m_in.empty())
        m_modem.EndEscape();
    if (m_pad.CallDue() && now >= *m_pad.CallDue())
        m_pad.ConnectCall();
    // The due time is cleared before the call, so one set during the call would not be lost.
    if (m_startDue && now >= *m_startDue) {
        m_startDue.reset();
        SendStart();
    }
    if (m_replyDue && now >= *m_replyDue) {
        m_replyDue.reset();
        SendReply();
    }
}

LinePeer::Time LinePeer::NextWake(Time now) const
{
    Time wake = now + 1000;
    for (const std::optional<Time>& due :
        { m_modem.DialDue(), m_modem.EscapeDue(), m_pad.CallDue(), m_startDue, m_replyDue }) {
        if (due)
            wake = std::min(wake, *due);
    }
    // Bytes are queued in due order, so looking at the front of each queue is enough.
    if (!m_out.empty())
        wake = std::min(wake, m_out.front().due);
    if (!m_in.empty())
        wake = std::min(wake, m_in.front().due);
    if (m_exchange.AwaitingClient())
        wake = std::min(wake, m_lastActivity + Scaled(m_options.timeoutMs));
    return wake;
}

void LinePeer::ReadCommands()
{
    char buffer[256];
    const int n = PtyMaster::ReadInput(buffer, sizeof buffer);
    if (n < 0) {
        m_stdinOpen = false;
        return;
    }
    // A read may end in the middle of a command; the rest stays in m_stdinLine until its newline
    // comes.
    m_stdinLine.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = 0;
    while ((end = m_stdinLine.find('\n')) != std::string::npos) {
        const std::string command = m_stdinLine.substr(0, end);
        m_stdinLine.erase(0, end + 1);
        if (command == "go" && m_options.server && !m_serverOn)
            StartServer();
        else if (command == "hangup")
            HangUp("asked");
        else if (command == "quit")
            m_stdinOpen = false;
    }
}

void LinePeer::ToLine(const Bytes& bytes)
{
    QueueOut(bytes, Now(), 0);
}

void LinePeer::QueueOut(const Bytes& bytes, Time firstDue, Time gap)
{
    const Time pace = ByteTime();
    bool first = true;
    for (std::uint8_t byte : bytes) {
        // A byte has gone once its last bit has, and the line carries one byte at a time.
        const Time base = first ? std::max(firstDue, m_lastOutDue) : m_lastOutDue;
        // The gap applies between bytes, not before the first, and the slower of gap and pace
        // wins. With a pace of 4, a gap of 50 and an idle line at 1000, bytes fall due at 1004,
        // 1054 and 1104.
        const Time due = base + std::max(pace, first ? 0.0 : gap);
        m_out.push_back({ byte, due });
        m_lastOutDue = due;
        first = false;
        ++m_outQueued;
    }
}

void LinePeer::FlushOut()
{
    while (!m_out.empty() && m_pty.IsOpen()) {
        const Time now = Now();
        if (m_out.front().due > now)
            return;
        // Hangs up when a further byte is due past the limit. With a limit of 10, 8 bytes written
        // and 5 due, the batch below takes 2 and the next pass hangs up.
        if (m_hangupAfterOut >= 0 && m_outWritten >= m_hangupAfterOut) {
            HangUp("after " + std::to_string(m_outWritten) + " bytes out");
            return;
        }
        // Everything already due goes in one write, up to the hang-up point.
        Bytes batch;
        while (!m_out.empty() && m_out.front().due <= now
            && (m_hangupAfterOut < 0 || m_outWritten + long(batch.size()) < m_hangupAfterOut)) {
            batch.push_back(m_out.front().byte);
            m_out.pop_front();
        }
        if (batch.empty())
            continue;
        const int written = m_pty.WriteSome(batch.data(), static_cast<int>(batch.size()));
        if (written < 0) {
            HangUp("line gone on write");
            return;
        }
        RecordBytes(m_outFile, batch.data(), static_cast<std::size_t>(written));
        m_outWritten += written;
        // What the line would not take yet goes back to the front, still due.
        for (std::size_t i = batch.size(); i > static_cast<std::size_t>(written); --i)
            m_out.push_front({ batch[i - 1], now });
        // Sending restarts the client's time to answer, which ServerTimeout measures from here.
        m_lastActivity = Now();
        // A short write means the line is full for now; Run waits for room and comes back.
        if (static_cast<std::size_t>(written) < batch.size())
            return;
    }
}

void LinePeer::ReadLine()
{
    std::uint8_t buffer[512];
    const int n = m_pty.Read(buffer, sizeof buffer, 0);
    if (n < 0) {
        HangUp("line gone on read");
        return;
    }
    const Time now = Now();
    const Time pace = ByteTime();
    for (int i = 0; i < n; ++i) {
        // Bytes read together are spread out as a real line would bring them: with a pace of 4,
        // three bytes read at 1000 on an idle line fall due at 1004, 1008 and 1012.
        const Time due = std::max(now, m_lastInDue) + pace;
        m_in.push_back({ buffer[i], due });
        m_lastInDue = due;
    }
    // Recorded on arrival, so the file also holds bytes that a hang-up discards before their
    // release.
    RecordBytes(m_inFile, buffer, static_cast<std::size_t>(n));
}

void LinePeer::ReleaseIn()
{
    while (!m_in.empty() && m_in.front().due <= Now()) {
        // Taken out before it is handled, since handling may hang up and clear the queue.
        const std::uint8_t byte = m_in.front().byte;
        m_in.pop_front();
        HandleByte(byte);
        if (!m_pty.IsOpen()) {
            m_in.clear();
            return;
        }
    }
}

void LinePeer::HandleByte(std::uint8_t byte)
{
    ++m_inReleased;
    m_lastActivity = Now();
    if (m_options.modem)
        m_modem.Byte(byte);
    else
        Online(byte);
    // Counts released bytes, not those merely read, so the hang-up keeps to the line's pace. Modem
    // commands count too.
    if (m_options.hangupAfterIn > 0 && m_inReleased >= m_options.hangupAfterIn)
        HangUp("after " + std::to_string(m_inReleased) + " bytes in");
}

void LinePeer::HangUp(const std::string& reason)
{
    // Makes a second call harmless. Finish below may ask for a hang-up or a dropped call itself;
    // by then the line is closed and the modem has no call, so both return at once.
    if (!m_pty.IsOpen())
        return;
    FlushNoise();
    m_pty.HangUp();
    m_bridge.Close();
    m_out.clear();
    m_in.clear();
    m_modem.LineClosed();
    Record("hangup " + reason);
    if (!m_finished)
        Finish("hangup");
}

// The far end hung up: the modem is back in command mode on an open port, as one set AT&C0
// or wired without the carrier line leaves it.
void LinePeer::DropCall(const std::string& reason)
{
    if (!m_modem.CallUp())
        return;
    m_serverOn = false;
    m_exchange.Interrupt();
    m_bridge.Close();
    m_pad.Stop();
    m_out.clear();
    Record("call dropped " + reason);
    // Comes after m_out is cleared, or the modem's NO CARRIER would be thrown away with the far
    // end's bytes.
    m_modem.CarrierLost();
}

int LinePeer::LineSpeed() const
{
    return m_pty.SlaveSpeed();
}

// A call has one far end: the bridge goes before the PAD, and the PAD before the server, which
// PadConnected starts later.
void LinePeer::CallConnected()
{
    if (m_options.bridgePort > 0)
        StartBridge();
    else if (m_options.pad)
        m_pad.Start();
    else if (m_options.server)
        StartServer();
}

void LinePeer::CallEnded()
{
    // The modem hung up by itself, so it is not told of a lost carrier, and m_out stays as it may
    // hold the modem's own answers.
    m_serverOn = false;
    m_exchange.Interrupt();
    m_bridge.Close();
    m_pad.Stop();
}

void LinePeer::StartBridge()
{
    const std::string address = m_options.bridgeHost + ":" + std::to_string(m_options.bridgePort);
    if (!m_bridge.Connect(m_options.bridgeHost, m_options.bridgePort)) {
        Record("bridge " + address + " refused: " + std::strerror(errno));
        DropCall("bridge refused");
        return;
    }
    Record("bridge " + address);
}

void LinePeer::ReadBridge()
{
    std::uint8_t buffer[512];
    const int n = m_bridge.Receive(buffer, sizeof buffer);
    if (n < 0) {
        // The service ended the call: once its last bytes are down the line, the modem says
        // so as it would for any far end.
        m_bridge.Close();
        m_bridgeEnded = true;
        return;
    }
    QueueOut(Bytes(buffer, buffer + n), Now(), 0);
}

// Reached from the modem while it is online, or straight from HandleByte when there is no modem.
// An open bridge takes everything; otherwise the PAD reads the byte unless it passes data through.
void LinePeer::Online(std::uint8_t byte)
{
    if (m_bridge.IsOpen()) {
        if (!m_bridge.Send(&byte, 1))
            DropCall("bridge lost");
        return;
    }
    if (m_pad.PassesThrough())
        ServerByte(byte);
    else
        m_pad.Byte(byte);
}

void LinePeer::PadConnected()
{
    if (m_options.server)
        StartServer();
}

void LinePeer::StartServer()
{
    Record("server start");
    // Set before the start delay has run, so a second "go" in the meantime does not start the
    // server again.
    m_serverOn = true;
    m_startDue = Now() + Scaled(m_options.startDelayMs);
}

void LinePeer::SendStart()
{
    m_lastActivity = Now();
    m_exchange.Start();
    if (m_options.endless) {
        // From here on only noise: the program must give up by its own limits.
        m_exchange.Stop();
        // Finish is not called, so m_finished stays false, as the noise in Run requires.
        Record("server endless");
    }
}

void LinePeer::ServerByte(std::uint8_t byte)
{
    if (!m_exchange.Reading()) {
        m_noise.push_back(byte);
        if (m_noise.size() >= kNoiseChunk)
            FlushNoise();
        return;
    }
    m_reader.Append(&byte, 1);
    // Asked again after each frame, because handling one may end the exchange or hang up the line.
    while (m_exchange.Reading()) {
        std::optional<Bytes> frame = m_reader.Next();
        const Bytes noise = m_reader.TakeNoise();
        m_noise.insert(m_noise.end(), noise.begin(), noise.end());
        if (!frame) {
            if (m_noise.size() >= kNoiseChunk)
                FlushNoise();
            return;
        }
        // Stray bytes that came before the frame are logged ahead of it, which keeps the log in
        // order of arrival.
        FlushNoise();
        ServerFrame(std::move(*frame));
    }
}

void LinePeer::FlushNoise()
{
    if (m_noise.empty())
        return;
    Record("in-noise " + Hex(m_noise));
    m_noise.clear();
}

std::string LinePeer::FaultFor(bool outgoing, int index)
{
    // Both frame counters are raised before use, so the first frame in each direction has index 1.
    // A fault set for an index goes before the random one.
    const auto& targeted = outgoing ? m_options.faultOut : m_options.faultIn;
    if (const auto found = targeted.find(index); found != targeted.end())
        return found->second;
    if (m_options.randomFault.empty())
        return {};
    // Drawn for every frame, whatever the class, so one seed gives one sequence of frames hit.
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // The draw lies from 0 up to but not including 1, so a rate of 0 hits nothing and a rate of 1
    // hits each frame drawn for.
    if (chance(m_random) >= m_options.faultRate)
        return {};
    const std::string& kind = m_options.randomFault;
    if (!outgoing && kind != "drop" && kind != "corrupt" && kind != "hangup" && kind != "nak")
        return {};
    return kind;
}

void LinePeer::ServerFrame(Bytes frame)
{
    const int index = ++m_inFrames;
    const std::string fault = FaultFor(false, index);
    if (!fault.empty())
        Record("fault in " + std::to_string(index) + " " + fault);
    // These frames never reach AcceptFrame, so the exchange is told of them here; a corrupted one
    // is still handed over.
    if (fault == "drop" || fault == "hangup" || fault == "nak")
        m_exchange.NoteDiscardedFrame();
    if (fault == "drop")
        return;
    if (fault == "hangup") {
        HangUp("on frame in " + std::to_string(index));
        return;
    }
    // Refused as if damaged, though it arrived whole: the program must send it again.
    if (fault == "nak") {
        // Goes out through SendFrame, so it takes an outgoing index and may be hit by a fault of
        // its own.
        SendFrame(ServerExchange::MakeFrame('N', {}, 2), "nak");
        return;
    }
    if (fault == "corrupt") {
        // Leaves the first six bytes alone, so the frame must have at least seven. The mask is
        // never zero, so the chosen byte surely changes.
        std::uniform_int_distribution<std::size_t> at(6, frame.size() - 1);
        std::uniform_int_distribution<int> mask(1, 255);
        frame[at(m_random)] ^= static_cast<std::uint8_t>(mask(m_random));
    }
    m_exchange.AcceptFrame(std::move(frame));
    // Once: a later call on the same line goes through.
    if (m_dropAfterPackets >= 0 && m_exchange.accepted() >= m_dropAfterPackets) {
        m_dropAfterPackets = -1;
        // Dropping a call clears m_out, so an answer AcceptFrame has just queued for this packet
        // does not go out.
        DropCall("after " + std::to_string(m_exchange.accepted()) + " packets");
    }
}

void LinePeer::RegistrationReceived(std::vector<Bytes> payloads)
{
    PrintRegistration(payloads);
    // The reply waits for RunDue, so the loop keeps reading the line during the delay.
    m_replyDue = Now() + Scaled(m_options.replyDelayMs);
}

void LinePeer::SendReply()
{
    m_exchange.Reply(m_options.replyPayload);
}

void LinePeer::ExchangeFinished(ServerExchange::Outcome outcome)
{
    Finish(outcome == ServerExchange::Outcome::Ok ? "ok" : "failed");
}

void LinePeer::ServerTimeout()
{
    if (!m_exchange.AwaitingClient())
        return;
    // Bytes still queued either way mean that the client has not had its full time or has already
    // sent something.
    if (!m_out.empty() || !m_in.empty() || Now() < m_lastActivity + Scaled(m_options.timeoutMs))
        return;
    // Half a frame is given up and logged as noise, so that it does not run into what the client
    // sends next.
    m_reader.DropPending();
    const Bytes partial = m_reader.TakeNoise();
    m_noise.insert(m_noise.end(), partial.begin(), partial.end());
    FlushNoise();
    m_exchange.Silence();
    // Starts a new full wait; otherwise the next pass could report the same silence again.
    m_lastActivity = Now();
}

void LinePeer::SendFrame(const Bytes& frame, const char* what)
{
    // Suppressed frames are numbered too, so an index means the same frame whether or not the peer
    // is silent.
    const int index = ++m_outFrames;
    if (m_options.silent || (m_options.silentAfterOut >= 0 && index > m_options.silentAfterOut)) {
        Record("out-suppressed " + std::to_string(index) + " " + what);
        return;
    }
    const std::string fault = FaultFor(true, index);
    if (!fault.empty())
        Record("fault out " + std::to_string(index) + " " + fault);
    // Logs the frame as it was built, before a fault drops or alters it.
    Record("out-frame " + std::to_string(index) + " " + what + " " + Hex(frame));
    const Time now = Now();
    Bytes bytes = frame;
    Time first = now;
    Time gap = 0;
    if (fault == "drop")
        return;
    if (fault == "corrupt") {
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
        std::uniform_int_distribution<int> mask(1, 255);
        bytes[at(m_random)] ^= static_cast<std::uint8_t>(mask(m_random));
    } else if (fault == "duplicate") {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    } else if (fault == "delay") {
        first = now + Scaled(m_options.delayFaultMs);
    } else if (fault == "garbage") {
        Bytes garbage(kGarbageSize);
        // The high bit is set, so the garbage lies between 0x80 and 0xFF and holds no ASCII
        // character.
        for (std::uint8_t& b : garbage)
            b = static_cast<std::uint8_t>(0x80 | (m_random() & 0x7F));
        bytes.insert(bytes.begin(), garbage.begin(), garbage.end());
    } else if (fault == "huge") {
        bytes = { 0x01, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 'D', 0x00, 0x00 };
    } else if (fault == "bytewise") {
        gap = Scaled(m_options.bytewiseGapMs);
    } else if (fault == "hangup") {
        std::uniform_int_distribution<long> at(0, static_cast<long>(bytes.size()) - 1);
        // This frame is not queued yet, so m_outQueued marks where it begins. With 100 bytes
        // queued before a 20-byte frame the cut falls from 100 to 119, and at least the last byte
        // is never sent. An earlier limit stays.
        const long cut = m_outQueued + at(m_random);
        if (m_hangupAfterOut < 0 || cut < m_hangupAfterOut)
            m_hangupAfterOut = cut;
    }
    QueueOut(bytes, first, gap);
}

void LinePeer::Finish(const std::string& result)
{
    if (m_finished)
        return;
    // Set before anything else, because HangUp calls Finish while this is false and would report a
    // second result.
    m_finished = true;
    m_exchange.Stop();
    m_replyDue.reset();
    FlushNoise();
    Record("end " + result + " accepted " + std::to_string(m_exchange.accepted()));
    std::printf("DONE %s\n", result.c_str());
    std::fflush(stdout);
    if (m_options.hangupWhenDone)
        HangUp("when done");
    if (m_options.dropWhenDone)
        DropCall("when done");
    // Run leaves its loop but still takes in what the program had already sent.
    if (m_options.exitWhenDone)
        m_exit = true;
}

} // namespace peers

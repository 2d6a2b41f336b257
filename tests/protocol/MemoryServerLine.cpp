/*
 * Plays the server's end of a serial line on virtual time, with faults drawn from a seeded
 * generator. Opening a port starts the exchange; what the program writes is cut into frames and
 * handed to the exchange, whose answers are queued as bytes with a due time. Asking how much can
 * be read first runs the timers that fell due, and waiting moves the clock from one event to the
 * next. Due times in the queue never decrease, and both the count of readable bytes and the search
 * for the next event rely on that.
 */
#include "protocol/MemoryServerLine.h"

#include "support/MemoryPort.h"
#include "support/TestTime.h"

#include <algorithm>
#include <utility>

namespace testsupport {

namespace {

// Reads two digits at a time; an odd last digit is ignored, and std::stoi throws on a pair that
// does not start as a number.
MemoryServerLine::Bytes FromHex(const std::string& hex)
{
    MemoryServerLine::Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

// Holds only a reference, so the line must outlive its ports. The queue and the exchange belong to
// the line, and a port opened later carries on with them.
class MemoryServerLine::Port final : public MemoryPort {
public:
    explicit Port(MemoryServerLine& line)
        : m_line(line)
    {
    }

    bool Open(std::string_view path) override
    {
        MemoryPort::Open(path);
        m_line.Start();
        return true;
    }

    // More than a query: the call runs due timers and may carry out a hang-up, which it reports as
    // -1.
    int Available() override { return m_line.Deliverable(); }

    // The count must not exceed what Deliverable last gave, since the queue is not checked for
    // being empty. The running total decides when a planned hang-up strikes.
    void Take(std::uint8_t* buffer, int count) override
    {
        for (int i = 0; i < count; ++i) {
            buffer[i] = m_line.m_out.front().byte;
            m_line.m_out.pop_front();
        }
        m_line.m_outDelivered += count;
    }

    bool WaitReadable(int timeoutMs) override
    {
        if (!IsOpen())
            return false;
        // A negative timeout counts as zero.
        const std::int64_t until = m_line.Now() + std::max(timeoutMs, 0);
        while (BytesWaiting() == 0) {
            const std::optional<std::int64_t> next = m_line.NextEvent();
            const std::int64_t to = next ? std::min(*next, until) : until;
            m_line.m_time.Advance(to - m_line.Now());
            // Moving the clock to the deadline can itself make a byte due, so there is one last
            // look. At 1000 with a timeout of 500, a byte due at 1500 is still found.
            if (to == until)
                return BytesWaiting() != 0;
        }
        return true;
    }

    bool Write(const std::uint8_t* bytes, int count, int) override
    {
        if (!IsOpen())
            return false;
        // Overdue timers go first: FromClient sets the last activity to now, which would wipe out
        // a silence that had already run its time.
        m_line.RunDue();
        if (m_line.m_hungUp) {
            Fail();
            return false;
        }
        m_line.FromClient(bytes, count);
        return true;
    }

private:
    MemoryServerLine& m_line;
};

// Members are initialised in the order of their declaration, so m_options must stay declared
// before m_random, which takes its seed from it.
MemoryServerLine::MemoryServerLine(VirtualTime& time, Options options)
    : m_time(time)
    , m_options(std::move(options))
    , m_random(m_options.seed)
    , m_exchange(*this, ServerExchange::Settings {})
{
}

MemoryServerLine::~MemoryServerLine() = default;

std::shared_ptr<platform::SerialPort> MemoryServerLine::Make()
{
    return std::make_shared<Port>(*this);
}

std::int64_t MemoryServerLine::Now() const
{
    return m_time.Milliseconds();
}

void MemoryServerLine::Start()
{
    if (m_started)
        return;
    m_started = true;
    // Set before the exchange starts, because SendFrame stamps outgoing bytes with m_at.
    m_at = Now();
    m_lastActivity = m_at;
    m_exchange.Start();
    if (m_options.endlessNoiseRate > 0) {
        // From here on only noise: the program must give up by its own limits.
        m_exchange.Stop();
        m_noiseFrom = m_lastOutDue;
    }
}

void MemoryServerLine::QueueNoise()
{
    if (m_options.endlessNoiseRate <= 0 || m_hungUp)
        return;
    // Ten bits a byte.
    const auto dueOf
        = [this](long k) { return m_noiseFrom + k * 10'000 / m_options.endlessNoiseRate; };
    // Each due time is worked out from the byte's index, so rounding does not add up: at 2400
    // bit/s the bytes fall due after 0, 4, 8 and 12 ms. The queue is never left empty, as
    // NextEvent sees only queued bytes and a wait would otherwise jump straight to its deadline.
    while (dueOf(m_noiseQueued) <= Now() + 1 || m_out.empty()) {
        m_out.push_back({ static_cast<std::uint8_t>(m_random() & 0xFF), dueOf(m_noiseQueued) });
        ++m_noiseQueued;
    }
}

void MemoryServerLine::FromClient(const std::uint8_t* bytes, int count)
{
    m_at = Now();
    m_lastActivity = m_at;
    for (int i = 0; i < count && !m_hungUp; ++i) {
        // Bytes that come while the exchange is not reading are lost, not kept for later. Feeding
        // one byte at a time lets this change in the middle of a write.
        if (!m_exchange.Reading())
            continue;
        m_reader.Append(&bytes[i], 1);
        while (m_exchange.Reading() && !m_hungUp) {
            std::optional<Bytes> frame = m_reader.Next();
            m_reader.TakeNoise();
            if (!frame)
                break;
            ServerFrame(std::move(*frame));
        }
    }
}

std::string MemoryServerLine::FaultFor(bool outgoing)
{
    const std::string& kind = m_options.fault;
    // Drawn for every frame, whatever the class, so one seed gives one sequence of frames hit.
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const bool hit = !kind.empty() && chance(m_random) < m_options.rate;
    // Of what the program sends, the server can only miss a frame, find it damaged or hang up.
    const bool heardIn = kind == "drop" || kind == "corrupt" || kind == "hangup";
    return hit && (outgoing || heardIn) ? kind : std::string();
}

// The mask is never zero, so the chosen byte always changes. The start position must lie inside
// the frame, or the distribution's range is invalid.
void MemoryServerLine::Damage(Bytes& bytes, std::size_t from)
{
    std::uniform_int_distribution<std::size_t> at(from, bytes.size() - 1);
    std::uniform_int_distribution<int> flip(1, 255);
    bytes[at(m_random)] ^= static_cast<std::uint8_t>(flip(m_random));
}

void MemoryServerLine::ServerFrame(Bytes frame)
{
    const std::string fault = FaultFor(false);
    if (fault == "drop" || fault == "hangup")
        m_exchange.NoteDiscardedFrame();
    if (fault == "drop")
        return;
    if (fault == "hangup") {
        HangUp();
        return;
    }
    // Past the header, so the frame is still cut where it was and fails its check.
    if (fault == "corrupt")
        Damage(frame, 6);
    m_exchange.AcceptFrame(std::move(frame));
}

void MemoryServerLine::SendFrame(const Bytes& frame, const char*)
{
    const std::string fault = FaultFor(true);
    if (fault == "drop")
        return;
    Bytes bytes = frame;
    // Counted from m_at, not from the clock: a frame sent by a timer that is run late keeps the
    // timer's own moment.
    std::int64_t first = m_at;
    if (fault == "corrupt") {
        Damage(bytes, 0);
    } else if (fault == "duplicate") {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    } else if (fault == "delay") {
        first += m_options.delayFaultMs;
    } else if (fault == "hangup") {
        std::uniform_int_distribution<long> at(0, static_cast<long>(bytes.size()) - 1);
        // The cut falls inside this frame, so at least its last byte is never heard: with 30 bytes
        // queued before a frame of 10, it lies between 30 and 39. The earliest cut wins.
        const long cut = m_outQueued + at(m_random);
        if (m_hangupAfterOut < 0 || cut < m_hangupAfterOut)
            m_hangupAfterOut = cut;
    }
    // The line carries one frame after another: a delayed one holds back those behind it.
    const std::int64_t due = std::max(first, m_lastOutDue);
    for (std::uint8_t byte : bytes)
        m_out.push_back({ byte, due });
    m_outQueued += static_cast<long>(bytes.size());
    m_lastOutDue = due;
    // Silence is measured from the moment the last byte arrives, not from when it was queued.
    m_lastActivity = std::max(m_lastActivity, due);
}

// Only arms the timer; RunDue sends the reply once the delay has passed.
void MemoryServerLine::RegistrationReceived(std::vector<Bytes>)
{
    m_replyDue = m_at + m_options.replyDelayMs;
}

void MemoryServerLine::Trace(const std::string& line)
{
    static const std::string kData = "in-data ";
    if (line.rfind(kData, 0) == 0)
        m_accepted.push_back(FromHex(line.substr(kData.size())));
}

void MemoryServerLine::HangUp()
{
    m_hungUp = true;
    m_out.clear();
    m_exchange.Stop();
    m_replyDue.reset();
}

std::optional<std::int64_t> MemoryServerLine::NextTimer() const
{
    if (m_hungUp)
        return std::nullopt;
    std::optional<std::int64_t> next = m_replyDue;
    // The server counts the program silent only once it has said all it had to say.
    if (m_exchange.AwaitingClient() && m_out.empty()) {
        const std::int64_t silence = m_lastActivity + m_options.silenceMs;
        next = next ? std::min(*next, silence) : silence;
    }
    return next;
}

std::optional<std::int64_t> MemoryServerLine::NextEvent() const
{
    std::optional<std::int64_t> next = NextTimer();
    if (!m_out.empty() && m_out.front().due > Now())
        next = next ? std::min(*next, m_out.front().due) : m_out.front().due;
    return next;
}

// Each timer runs at its own moment, earliest first, even when the clock has jumped past several.
// A reply due at 1200 but run at 1500 is stamped 1200. On a tie the reply goes before the silence.
void MemoryServerLine::RunDue()
{
    for (std::optional<std::int64_t> at = NextTimer(); at && *at <= Now(); at = NextTimer()) {
        m_at = *at;
        if (m_replyDue && *m_replyDue == *at) {
            m_replyDue.reset();
            m_exchange.Reply(m_options.reply);
            continue;
        }
        // A half-received frame is dropped, so its bytes cannot run into whatever the program
        // sends next.
        m_reader.DropPending();
        m_reader.TakeNoise();
        m_exchange.Silence();
        // Starts the next span of silence; otherwise the same deadline could come up again at
        // once.
        m_lastActivity = m_at;
    }
}

int MemoryServerLine::Deliverable()
{
    RunDue();
    QueueNoise();
    if (m_hangupAfterOut >= 0 && m_outDelivered >= m_hangupAfterOut)
        HangUp();
    if (m_hungUp)
        return -1;
    long count = 0;
    for (const OutByte& out : m_out) {
        if (out.due > Now())
            break;
        ++count;
    }
    // Nothing past the cut is offered: with the cut at 34, 30 bytes delivered and 10 due, the
    // count is 4. Once those are taken, the next call hangs up.
    if (m_hangupAfterOut >= 0)
        count = std::min(count, m_hangupAfterOut - m_outDelivered);
    return static_cast<int>(count);
}

} // namespace testsupport

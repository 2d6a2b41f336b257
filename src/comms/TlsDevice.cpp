/*
 * Works on one TlsLink at a time. Open parses the address, starts the link and polls it until it
 * is secure, fails, is cancelled or runs out of time; SendPtr and ReadAvailable then use that link
 * and let the user interface run through Pump. Failures of the link go through Fail, which records
 * the reason, destroys the link and sets m_cancelled. Close and Reset clear the flag but leave the
 * reason, which stays readable until the next Open or failure.
 */
#include "comms/TlsDevice.h"

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Pause.h"
#include "platform/Service.h"

#include <algorithm>
#include <cstdlib>

using platform::Format;

namespace {

constexpr int kSha256Size = 32;

QByteArray ParsePin(std::string_view text)
{
    QByteArray pin = QByteArray(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // The longer prefix is tried first: "sha256/" also fits the start of "sha256//" and would
    // leave a slash, itself a base64 character, in front of the pin.
    for (const char* prefix : { "sha256//", "sha256/" }) {
        if (pin.startsWith(prefix)) {
            pin = pin.mid(static_cast<qsizetype>(std::char_traits<char>::length(prefix)));
            break;
        }
    }
    if (pin.size() == 2 * kSha256Size) {
        // QByteArray::fromHex skips characters that are not hex digits, so turning the bytes back
        // into 64 digits and comparing proves that the whole text was hex.
        const QByteArray bytes = QByteArray::fromHex(pin);
        if (bytes.size() == kSha256Size && bytes.toHex() == pin.toLower())
            return bytes;
    }
    const auto decoded
        = QByteArray::fromBase64Encoding(pin, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == kSha256Size)
        return decoded.decoded;
    return {};
}

} // namespace

TlsDevice::TlsDevice(std::string_view address)
    : CommDevice(address)
{
}

TlsDevice::~TlsDevice()
{
    Close();
}

std::optional<TlsDevice::Address> TlsDevice::ParseAddress(std::string_view text)
{
    // The last colon splits host and port. "[::1]:443" gives host "::1" and port 443, while
    // "::1:443" is refused, because a host with colons must be in brackets.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size())
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string digits(text.substr(colon + 1));
    // Five digits at most keep strtol well within range. "00443" passes as 443; "70000" gets
    // through here but fails the range check below.
    if (digits.size() > 5
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long port = std::strtol(digits.c_str(), nullptr, 10);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return Address { std::string(host), static_cast<std::uint16_t>(port) };
}

void TlsDevice::SetPin(std::string_view pin)
{
    // A pin that cannot be parsed leaves m_pinSet true and m_pin empty. The link is given both, so
    // a bad pin can be told apart from no pin.
    m_pinSet = !pin.empty();
    m_pin = m_pinSet ? ParsePin(pin) : QByteArray();
}

bool TlsDevice::IsOpen() const
{
    return m_link && m_link->IsOpen();
}

// The detail comes in by value, so text obtained from the link outlives the reset below. The
// result is kCancelled for a cancel and kLineError for any other failure.
int TlsDevice::Fail(Failure failure, std::string detail)
{
    m_failure = failure;
    m_detail = std::move(detail);
    Log("Connection failed: " + m_detail);
    m_link.reset();
    m_cancelled = true;
    return failure == Failure::kCancelled ? kCancelled : kLineError;
}

int TlsDevice::Open()
{
    // Drops an earlier link and clears m_cancelled, which would otherwise end the connect loop
    // after its first pump.
    Close();
    m_failure = Failure::kNone;
    m_distrust = Distrust::kNone;
    m_detail.clear();
    const std::optional<Address> address = ParseAddress(m_deviceName);
    if (!address)
        return Fail(Failure::kHostNotFound, "bad server address " + m_deviceName);
    if (m_pinSet && m_pin.isEmpty())
        Log("The pin is not a SHA-256 in base64 or hex: no key can match it");

    TlsLinks& links = platform::Service<TlsLinks>::Get();
    m_link = links.Make();
    if (!m_link)
        return Fail(Failure::kUnavailable, links.Problem());
    for (const std::string& note : m_link->Start({ QString::fromStdString(address->host),
             address->port, m_pin, m_pinSet, m_extraCasPem, m_extraCaFiles }))
        Log(note);
    Log("Connecting to " + m_deviceName);

    // 150 tenths times 100 ask for 15,000 ms.
    const std::int64_t limit = platform::Pause::Length(kConnectLimitTenths * 100);
    const std::int64_t start = platform::Clock::Milliseconds();
    // Bounded by the connect limit; every step lets the user interface run.
    for (;;) {
        // The state is looked at before the cancel flag and the clock, so a session that became
        // secure during the last wait still counts.
        const TlsLink::State state = m_link->Poll();
        if (state.secure)
            break;
        if (state.failure != Failure::kNone) {
            m_distrust = state.distrust;
            return Fail(state.failure, state.detail);
        }
        Pump();
        if (m_cancelled)
            return Fail(Failure::kCancelled, "cancelled");
        if (platform::Clock::Milliseconds() - start >= limit)
            return Fail(Failure::kTimedOut, "no secure connection within the time limit");
        // The lower bound of 1 keeps the wait from being zero when pauses are shortened.
        m_link->WaitStep(
            static_cast<int>(std::clamp<std::int64_t>(platform::Pause::Length(100), 1, 60'000)));
    }
    for (const std::string& fact : SessionFacts())
        Log(fact);
    return 0;
}

std::vector<std::string> TlsDevice::SessionFacts() const
{
    return IsOpen() ? m_link->SessionFacts() : std::vector<std::string> {};
}

int TlsDevice::Close()
{
    m_link.reset();
    m_cancelled = false;
    return 0;
}

int TlsDevice::LineFailed()
{
    // Whatever the socket says, the line went down after the secure session was made.
    return Fail(Failure::kLost, m_link ? m_link->ErrorString() : "no line");
}

// Returns 0 only once the link has no bytes left to write. Without an open link it still pumps,
// but records no new failure.
int TlsDevice::SendPtr(const std::uint8_t* bytes, int count)
{
    if (!IsOpen()) {
        Log("About to SendPtr without a connection");
        Pump();
        return kLineError;
    }
    if (count > 0 && !m_link->Write(bytes, count))
        return LineFailed();
    const std::int64_t limit = platform::Pause::Length(kWriteLimitTenths * 100);
    const std::int64_t start = platform::Clock::Milliseconds();
    // Bounded by the write limit: what the line does not take in time, it has lost.
    while (m_link && m_link->BytesToWrite() > 0) {
        if (platform::Clock::Milliseconds() - start >= limit || !m_link->Connected())
            return LineFailed();
        m_link->WaitForBytesWritten(
            static_cast<int>(std::clamp<std::int64_t>(platform::Pause::Length(100), 1, 100)));
        Pump();
        // A cancel leaves the link in place, possibly with bytes still unsent.
        if (m_cancelled)
            return kCancelled;
    }
    // The bytes are the user's: the diagnostic file tells only how many went.
    Log(Format("Sent %d bytes @ %d", count, ElapsedSeconds()));
    Pump();
    return m_cancelled ? kCancelled : 0;
}

int TlsDevice::ReadAvailable(std::uint8_t* buffer, int maximum, int& count)
{
    count = 0;
    if (!m_link)
        return kLineError;
    const std::int64_t waiting = m_link->BytesAvailable();
    if (waiting > 0 && maximum > 0) {
        const std::int64_t got = m_link->Read(buffer, std::min<std::int64_t>(waiting, maximum));
        if (got < 0)
            return LineFailed();
        count = static_cast<int>(got);
        Log(Format("Received %d bytes @ %d", count, ElapsedSeconds()));
        // A line that never falls quiet must not shut out the Cancel button.
        if (platform::Clock::Milliseconds() - m_lastPump >= kPumpIntervalMs)
            Pump();
        return 0;
    }
    // What arrived before a hang-up is handed over first.
    if (waiting <= 0 && !m_link->Connected())
        return LineFailed();
    Pump();
    return m_link ? 0 : kLineError;
}

int TlsDevice::BytesWaiting()
{
    // The cap keeps the cast to int in range: 5,000,000,000 waiting bytes are reported as
    // 1,073,741,824. Without a link the answer is 0, not an error.
    return m_link ? static_cast<int>(std::min<std::int64_t>(m_link->BytesAvailable(), 1 << 30)) : 0;
}

int TlsDevice::Reset(int)
{
    m_cancelled = false;
    return 0;
}

void TlsDevice::AwaitInput(int tenths)
{
    const std::int64_t ms = platform::Pause::Length(tenths * 100);
    // Bytes already buffered do not cut the pause short: the plain delay is taken instead of a
    // wait for more.
    if (!IsOpen() || m_link->BytesAvailable() > 0) {
        DelayTenths(tenths);
        return;
    }
    if (ms > 0)
        m_link->WaitForReadyRead(static_cast<int>(std::min<std::int64_t>(ms, 60'000)));
}

void TlsDevice::Pump()
{
    m_lastPump = platform::Clock::Milliseconds();
    bool cancel = false;
    // The flag is only set here, never cleared, so a cancel holds until Close or Reset.
    if (PumpMessages(m_cancelFlag, &cancel))
        m_cancelled = true;
}

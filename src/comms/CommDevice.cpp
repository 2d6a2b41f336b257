#include "comms/CommDevice.h"

#include "comms/Displayer.h"
#include "comms/Dumper.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Format.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/VendorSettings.h"
#include "script/NimStringTable.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using platform::Format;

namespace {

constexpr int kTossChunk = 100;

} // namespace

CommDevice::CommDevice(std::string_view name)
{
    // The size has to be in place before InitState, which allocates by it. The name comes last
    // because InitState clears it.
    m_bufferSize = kDefaultBufferSize;
    InitState();
    SetDeviceName(name);
}

// The concrete device closes its own port: Close cannot be reached from here.
CommDevice::~CommDevice() = default;

void CommDevice::SetDeviceName(std::string_view name)
{
    m_deviceName.assign(name.substr(0, kMaxNameLength));
}

int CommDevice::Send(const void* bytes, int count)
{
    return SendPtr(static_cast<const std::uint8_t*>(bytes), count);
}

int CommDevice::ReadStream(std::uint8_t* buffer, int count, int maxIdle)
{
    if (count <= 0)
        return 0;
    int got = 0;
    int idle = 0;
    while (idle <= maxIdle) {
        int n = 0;
        const int status = ReadInput(buffer + got, count - got, n);
        if (n > 0) {
            got += n;
            if (got >= count)
                return got;
            idle = 0;
        } else {
            if (m_cancelled || status == kCancelled)
                return kCancelled;
            AwaitInput(1);
            ++idle;
        }
    }
    if (m_verbose && m_logDisplayer)
        m_logDisplayer->WriteString("**** Timed out in stream ****\r", false);
    if (got < count)
        buffer[got] = 0;
    return got;
}

int CommDevice::ComInMin(std::uint8_t* buffer, int count, std::int16_t maxPolls)
{
    Log("Entering ComInMin");
    if (count < 1)
        return 0;
    int got = 0;
    for (;;) {
        // Each chunk gets a fresh allowance of maxPolls, so the total wait can be much longer than
        // one allowance. On failure the status replaces the count, and the bytes already copied go
        // unreported.
        const int result = ComIn(buffer + got, count - got, maxPolls);
        if (result <= 0)
            return result;
        got += result;
        Log("In ComInMin up to " + std::to_string(got));
        if (got >= count)
            return got;
    }
}

int CommDevice::ComIn(std::uint8_t* buffer, int maximum, std::int16_t maxPolls)
{
    int polls = 0;
    for (;;) {
        int count = 0;
        if (ReadInput(buffer, maximum, count) == kLineError) {
            m_cancelled = true;
            return kLineError;
        }
        if (m_cancelled)
            return kCancelled;
        if (count > 0)
            return count;
        AwaitInput(1);
        if (++polls >= maxPolls)
            return kTimedOut;
    }
}

int CommDevice::WaitForString(std::string_view text, int limit, int settle)
{
    const Timer timer;
    Log("Waiting for...." + std::string(text));
    std::size_t matched = 0;
    while (!m_cancelled) {
        std::uint8_t c = 0;
        if (text.empty() || ComIn(&c, 1, 1) > 0) {
            // No back-tracking: a miss restarts the match at this byte.
            if (!text.empty()) {
                if (static_cast<char>(c) == text[matched])
                    ++matched;
                else
                    matched = static_cast<char>(c) == text[0] ? 1 : 0;
            }
            if (matched == text.size()) {
                if (settle != 0) {
                    if (const int drained = Drain(settle, settle * 10); drained != 0)
                        return drained;
                }
                Log("Got Wait For String");
                return 0;
            }
        }
        if (timer.ElapsedHundredths() > limit)
            return kTimedOut;
    }
    return kCancelled;
}

int CommDevice::TossInput(int interval, int limit)
{
    return TossInputBefore({}, interval, limit);
}

int CommDevice::Drain(int interval, int limit)
{
    const int result = TossInput(interval, limit);
    return result == kTimedOut ? 0 : result;
}

int CommDevice::ReadInput(std::uint8_t* buffer, int maximum, int& count)
{
    if (m_kept.empty() || maximum <= 0)
        return ReadAvailable(buffer, maximum, count);
    count = std::min(maximum, static_cast<int>(m_kept.size()));
    std::copy_n(m_kept.begin(), count, buffer);
    m_kept.erase(m_kept.begin(), m_kept.begin() + count);
    return 0;
}

bool CommDevice::KeepFrom(std::string_view start, std::vector<std::uint8_t>& seen)
{
    if (start.empty())
        return false;
    const auto at = std::search(seen.begin(), seen.end(), start.begin(), start.end());
    if (at != seen.end()) {
        m_kept.insert(m_kept.begin(), at, seen.end());
        return true;
    }
    // A start split between two reads: its first part waits for the rest.
    std::size_t partial = std::min(seen.size(), start.size() - 1);
    while (partial > 0
        && !std::equal(
            seen.end() - static_cast<std::ptrdiff_t>(partial), seen.end(), start.begin()))
        --partial;
    seen.erase(seen.begin(), seen.end() - static_cast<std::ptrdiff_t>(partial));
    return false;
}

int CommDevice::TossInputBefore(std::string_view start, int interval, int limit)
{
    const Timer timer;
    const int savedReadWait = m_readWait;
    SetReadWait(interval);
    int result = 0;
    std::uint8_t scratch[kTossChunk];
    std::vector<std::uint8_t> seen;
    for (;;) {
        int n = 0;
        if (ReadInput(scratch, kTossChunk, n) == kLineError)
            result = kLineError;
        seen.insert(seen.end(), scratch, scratch + n);
        if (result == 0 && KeepFrom(start, seen)) {
            Log("Kept what follows the start");
            break;
        }
        Log(Format("Tossed %ld @ %ld", static_cast<long>(n),
            static_cast<long>(platform::Clock::Milliseconds() / 1000)));
        if (limit != 0 && timer.ElapsedHundredths() > limit)
            result = kTimedOut;
        // Every wait tests the cancel flag, so a line that never falls quiet can still be left.
        if (result == 0 && m_cancelled)
            result = kCancelled;
        if (result == 0 && !Idle(interval / 10))
            result = kCancelled;
        if (n == 0 || result != 0)
            break;
    }
    m_readWait = savedReadWait;
    return result;
}

bool CommDevice::Idle(int tenths)
{
    for (int t = 0; t < tenths && !m_cancelled; ++t) {
        DelayTenths(1);
        bool cancel = false;
        if (PumpMessages(m_cancelFlag, &cancel))
            m_cancelled = true;
    }
    return !m_cancelled;
}

void CommDevice::AwaitInput(int tenths)
{
    DelayTenths(tenths);
}

int CommDevice::SetReadWait(int hundredths)
{
    // Converts hundredths to sixtieths, rounding down: 50 becomes 30, and 1 becomes 0. The value
    // returned is in sixtieths, not in the unit of the argument.
    return std::exchange(m_readWait, hundredths * 60 / 100);
}

void CommDevice::ShowStatus(std::string_view text)
{
    if (m_statusDisplayer)
        m_statusDisplayer->WriteString(text, true);
}

void CommDevice::ShowLineMessage(std::string_view text)
{
    ShowStatus(text);
}

void CommDevice::ShowTrace(std::string_view text)
{
    if (m_verbose)
        ShowStatus(text);
}

void CommDevice::Log(std::string_view text)
{
    if (m_logDisplayer)
        m_logDisplayer->WriteString(text, true);
}

void CommDevice::SetStatusDisplayer(Displayer* displayer)
{
    // The displayer is not owned and must outlive its use here; null silences the status line.
    m_statusDisplayer = displayer;
}

void CommDevice::SetDumper(Dumper* dumper)
{
    m_dumper = dumper;
}

void CommDevice::SetVerbose(std::int16_t verbose)
{
    m_verbose = verbose;
}

void CommDevice::SetLogDisplayer(Displayer* displayer)
{
    m_logDisplayer = displayer;
}

int CommDevice::ElapsedSeconds() const
{
    return static_cast<int>(m_timer.ElapsedSeconds());
}

namespace {

// One line makes one command: a setting or a descrambled value that carries a line break of
// its own must not put a second command on the line.
void CutAtLineBreak(std::string& text)
{
    // The explicit length of 3 keeps the zero byte in the search set; without it the view would
    // end before that byte. "ATZ\rATH" is cut to "ATZ".
    const std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    if (end == std::string::npos)
        return;
    // Overwritten before shrinking, because resize alone leaves the old characters in the string's
    // storage.
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), '\0');
    text.resize(end);
}

} // namespace

int CommDevice::SendIndirect(
    std::int16_t resourceId, std::int16_t line, char terminator, bool descramble)
{
    // A scrambled line holds a secret.
    return SendStoredLine(
        GetCStringInd(resourceId, line), resourceId, line, terminator, descramble, descramble);
}

int CommDevice::SendStoredLine(std::string text, std::int16_t resourceId, std::int16_t line,
    char terminator, bool descramble, bool secret)
{
    CutAtLineBreak(text);
    if (text.size() > kMaxNameLength)
        text.resize(kMaxNameLength);
    // The stored form of a secret stays out of the log and the plain form out of the dump.
    Log(Format("Got the indirect string (%hd,%hd)=%s of len %ld", resourceId, line,
        secret ? "(hidden)" : text.c_str(), static_cast<long>(text.size())));
    if (descramble)
        DescrambleLine(text);
    CutAtLineBreak(text);
    if (text.empty())
        return 0;
    // A line that echoes the secret back must not show it either.
    if (secret)
        m_secrets.push_back(EchoWatch { text, 0 });
    if (terminator != 0)
        text.push_back(terminator);
    const bool wasMasking = std::exchange(m_maskSends, secret);
    const int status = Send(text.data(), static_cast<int>(text.size()));
    m_maskSends = wasMasking;
    std::fill(text.begin(), text.end(), '\0');
    return status;
}

void CommDevice::ForgetSecrets()
{
    for (EchoWatch& watch : m_secrets)
        std::fill(watch.secret.begin(), watch.secret.end(), '\0');
    m_secrets.clear();
}

void CommDevice::DumpReceived(const std::uint8_t* bytes, std::size_t count)
{
    if (!m_dumper)
        return;
    if (m_secrets.empty()) {
        m_dumper->Dump("Rcvd", bytes, count, ElapsedSeconds());
        return;
    }
    std::vector<std::uint8_t> shown(bytes, bytes + count);
    for (EchoWatch& watch : m_secrets) {
        const std::string& secret = watch.secret;
        // The part of the secret the last read ended with, then this read.
        std::string text = secret.substr(0, watch.matched);
        const std::size_t carried = text.size();
        text.append(reinterpret_cast<const char*>(bytes), count);
        auto mask = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = std::max(from, carried); i < to; ++i)
                shown[i - carried] = '*';
        };
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + 1))
            mask(at, at + secret.size());
        // A tail that may be the start of the secret is masked now: its end comes later.
        watch.matched = 0;
        for (std::size_t length = std::min(secret.size() - 1, text.size()); length > 0; --length) {
            if (text.compare(text.size() - length, length, secret, 0, length) == 0) {
                watch.matched = length;
                mask(text.size() - length, text.size());
                break;
            }
        }
        std::fill(text.begin(), text.end(), '\0');
    }
    m_dumper->Dump("Rcvd", shown.data(), shown.size(), ElapsedSeconds());
    std::fill(shown.begin(), shown.end(), 0);
}

void CommDevice::SetDialString(const char* text)
{
    if (!text)
        return;
    m_dialString.assign(std::string_view(text).substr(0, kMaxDialStringLength));
}

void CommDevice::InitState()
{
    m_inBuffer.clear();
    m_kept.clear();
    m_outBuffer.clear();
    m_readWait = 0;
    m_deviceName.clear();
    m_dialString.clear();
    m_statusDisplayer = nullptr;
    m_logDisplayer = nullptr;
    m_dumper = nullptr;
    m_verbose = 0;
    m_cancelled = false;
    AllocateBuffers();
}

void CommDevice::AllocateBuffers()
{
    // A size of 0 or less leaves the buffers as they are.
    if (m_bufferSize <= 0)
        return;
    m_inBuffer.assign(static_cast<std::size_t>(m_bufferSize), 0);
    m_outBuffer.assign(static_cast<std::size_t>(m_bufferSize), 0);
}

void CommDevice::Shutdown()
{
    // Lowered first, so that any waits made by the concrete Close are not ended at once by an
    // earlier cancel.
    m_cancelled = false;
    Close();
}

void DelayTenths(int n)
{
    platform::Pause::Tenths(n);
}

bool PumpMessages(const bool* cancelFlag, bool* cancelled)
{
    if (!cancelFlag || !*cancelFlag)
        platform::EventPump::Pump();
    // The pump may have handled the Cancel press itself, so the flag is read after it.
    if (!cancelFlag || !*cancelFlag)
        return false;
    if (cancelled)
        *cancelled = true;
    return true;
}

void SetIdleCallback(std::function<void()> callback)
{
    platform::EventPump::SetIdleCallback(std::move(callback));
}

void SetIdleCallback(void (*function)(void* window), void* window)
{
    // A null function must become an empty callback: wrapped in the lambda it would look like a
    // valid one and be called. The window pointer is captured as is and must stay valid until the
    // callback is replaced.
    if (!function) {
        platform::EventPump::SetIdleCallback({});
        return;
    }
    platform::EventPump::SetIdleCallback([function, window] { function(window); });
}

void DescrambleLine(std::string& text)
{
    // The key is the vendor's, like the stored lines it was used on; without one there is
    // nothing to undo.
    std::string key = platform::VendorSettings::Read(kDescrambleKeySetting);
    if (key.empty())
        return;
    std::size_t k = 0;
    for (char& c : text) {
        if (c == '\0')
            break;
        // The key repeats along the text: with key "AB", the text "abc" is combined with A, B and
        // A again, giving bytes 0x20, 0x20 and 0x22, and the same pass over those gives "abc"
        // back.
        c = static_cast<char>(c ^ key[k]);
        k = (k + 1) % key.size();
    }
    std::fill(key.begin(), key.end(), '\0');
}

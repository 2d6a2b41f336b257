#pragma once

#include "comms/Timer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Displayer;
class Dumper;

/// A line the wizard talks over. Concrete devices supply writing (SendPtr) and handing over
/// what has already arrived (ReadAvailable); the waiting, polling and time-outs live here.
/// Intervals are in hundredths of a second unless said otherwise.
class CommDevice {
public:
    /// Status values of the read and wait operations.
    static constexpr int kLineError = -1;
    static constexpr int kTimedOut = -999;
    static constexpr int kCancelled = -9999;

    static constexpr int kDefaultBufferSize = 1024;
    static constexpr std::size_t kMaxNameLength = 255;
    static constexpr std::size_t kMaxDialStringLength = 255;

    explicit CommDevice(std::string_view name);
    virtual ~CommDevice();
    CommDevice(const CommDevice&) = delete;
    CommDevice& operator=(const CommDevice&) = delete;

    /// Keeps at most 255 characters of the port or line name.
    virtual void SetDeviceName(std::string_view name);
    [[nodiscard]] virtual int Open() = 0;
    virtual int Close() = 0;
    [[nodiscard]] virtual int Send(const void* bytes, int count);
    /// Writes the bytes; 0, kLineError or kCancelled.
    [[nodiscard]] virtual int SendPtr(const std::uint8_t* bytes, int count) = 0;
    /// Copies at most maximum bytes that have already arrived, never waiting; count is 0 when
    /// nothing has. 0 or kLineError.
    [[nodiscard]] virtual int ReadAvailable(std::uint8_t* buffer, int maximum, int& count) = 0;
    /// Reads until count bytes have come or more than maxIdle polls of 0.1 second in a row
    /// brought nothing; the number read, or kCancelled.
    [[nodiscard]] virtual int ReadStream(std::uint8_t* buffer, int count, int maxIdle);
    /// Exactly count bytes, each chunk within maxPolls polls; count, or a status of 0 or less.
    [[nodiscard]] virtual int ComInMin(std::uint8_t* buffer, int count, std::int16_t maxPolls);
    /// One chunk of at most maximum bytes within maxPolls polls; its size, or a status.
    [[nodiscard]] virtual int ComIn(std::uint8_t* buffer, int maximum, std::int16_t maxPolls);
    /// Waits until text has arrived, within limit hundredths; then, when settle is not 0,
    /// discards input until the line is quiet. 0, kTimedOut or kCancelled.
    [[nodiscard]] virtual int WaitForString(std::string_view text, int limit, int settle);
    [[nodiscard]] virtual int BytesWaiting() = 0;
    /// Discards input until a read after a pause of interval finds nothing, or until limit
    /// has passed (0 for no limit). 0, kTimedOut or kLineError. The device keeps a lost line
    /// and a cancel for its next read or write, so a caller may go on after a drain.
    virtual int TossInput(int interval, int limit);
    /// TossInput for a line that may never fall quiet: running out of time is no failure, a
    /// line error or Cancel is.
    [[nodiscard]] int Drain(int interval, int limit);
    /// TossInput that stops as soon as the bytes start arrive, keeping them and whatever
    /// follows for the next read; an empty start tosses as TossInput does.
    [[nodiscard]] int TossInputBefore(std::string_view start, int interval, int limit);
    [[nodiscard]] virtual int Reset(int options) = 0;
    /// One poll step of the waits: up to tenths of a second, less when input arrives first.
    /// Handles no events.
    virtual void AwaitInput(int tenths);
    /// Waits tenths of a second, letting the user interface run every tenth, so that Cancel is
    /// heard; false, sooner, once the device is cancelled.
    [[nodiscard]] virtual bool Idle(int tenths);
    /// Stores the per-read wait (kept in sixtieths) and returns the previous stored value.
    virtual int SetReadWait(int hundredths);

    /// The status line the user sees.
    virtual void ShowStatus(std::string_view text);
    /// Telephony progress reaches the status line through here.
    virtual void ShowLineMessage(std::string_view text);
    /// A status line shown only in verbose mode.
    virtual void ShowTrace(std::string_view text);
    /// A line of the diagnostic log.
    virtual void Log(std::string_view text);
    virtual void SetStatusDisplayer(Displayer* displayer);
    virtual void SetDumper(Dumper* dumper);
    virtual void SetVerbose(std::int16_t verbose);
    virtual void SetLogDisplayer(Displayer* displayer);

    [[nodiscard]] virtual int ElapsedSeconds() const;

    /// Sends one line of a string resource, descrambled on request, with the terminator
    /// appended when it is not 0. An empty line sends nothing and gives 0.
    [[nodiscard]] virtual int SendIndirect(
        std::int16_t resourceId, std::int16_t line, char terminator, bool descramble);
    /// Sends text as that line of the resource would be sent. A secret line is logged and
    /// dumped masked, and so is its echo until ForgetSecrets.
    [[nodiscard]] int SendStoredLine(std::string text, std::int16_t resourceId, std::int16_t line,
        char terminator, bool descramble, bool secret);
    /// Ends the masking of the secrets sent so far in what the line echoes.
    void ForgetSecrets();
    /// Keeps at most 255 characters; null changes nothing.
    virtual void SetDialString(const char* text);
    /// The last telephony status message.
    std::string& LastLineMessage() { return m_lastLineMessage; }
    const std::string& LastLineMessage() const { return m_lastLineMessage; }

    const std::string& DeviceName() const { return m_deviceName; }
    const std::string& DialString() const { return m_dialString; }
    [[nodiscard]] int ReadWait() const { return m_readWait; }
    Displayer* LogDisplayer() const { return m_logDisplayer; }

    /// Once set, every wait on the device returns at once until it is cleared.
    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }
    void SetCancelled(bool cancelled) { m_cancelled = cancelled; }
    /// The flag the user's Cancel raises (the session's, not owned); every pump of a wait
    /// reads it. Null for none.
    void SetCancelFlag(const bool* flag) { m_cancelFlag = flag; }

protected:
    /// Back to the state of a fresh device, then the work buffers are made.
    virtual void InitState();
    virtual void AllocateBuffers();
    /// Clears the cancel flag and closes the device.
    virtual void Shutdown();

    /// Dumps received bytes, with any part that repeats a secret sent masked, even when the
    /// repeat is split between reads.
    void DumpReceived(const std::uint8_t* bytes, std::size_t count);
    /// ReadAvailable, after the bytes a drain kept.
    [[nodiscard]] int ReadInput(std::uint8_t* buffer, int maximum, int& count);

    bool m_cancelled = false;
    const bool* m_cancelFlag = nullptr;
    /// Set while a secret is being sent, so that a dump shows a mask in place of its bytes.
    bool m_maskSends = false;
    std::int16_t m_verbose = 0;
    Displayer* m_statusDisplayer = nullptr;
    Displayer* m_logDisplayer = nullptr;
    Dumper* m_dumper = nullptr;
    std::string m_deviceName;
    std::string m_dialString;

private:
    // A secret sent, and how much of it the last bytes received matched.
    struct EchoWatch {
        std::string secret;
        std::size_t matched = 0;
    };

    // Keeps seen from the first start on and says so; otherwise leaves in it only what may
    // begin a start.
    [[nodiscard]] bool KeepFrom(std::string_view start, std::vector<std::uint8_t>& seen);

    std::vector<EchoWatch> m_secrets;
    // Bytes a drain took from the line but left for the next read.
    std::vector<std::uint8_t> m_kept;
    std::vector<std::uint8_t> m_inBuffer;
    std::vector<std::uint8_t> m_outBuffer;
    int m_bufferSize = kDefaultBufferSize;
    int m_readWait = 0;
    Timer m_timer;
    std::string m_lastLineMessage;
};

/// Sleeps n tenths of a second, handling no events and leaving the processor alone.
void DelayTenths(int n);
/// One pass of keeping the user interface alive. True, and cancelled set when given, once the
/// cancel flag (which may be null) is raised.
[[nodiscard]] bool PumpMessages(const bool* cancelFlag, bool* cancelled = nullptr);
/// The function each pump calls, such as the progress dialog's animation step; empty removes
/// it.
void SetIdleCallback(std::function<void()> callback);
void SetIdleCallback(void (*function)(void* window), void* window);
/// Reverses the scrambling of a stored line in place, up to its first zero byte; scrambling
/// and descrambling are the same operation.
void DescrambleLine(std::string& text);
/// The profile key that holds the descrambling key.
inline constexpr std::string_view kDescrambleKeySetting = "Modem/DescrambleKey";

/*
 * Presents a Hayes modem on a serial port as a telephone line with handles for applications, lines
 * and calls. The usual order is Initialize, Open, MakeCall, Drop, DeallocateCall, Close and
 * Shutdown. While a call is active a timer runs Tick, which reads the modem's answers during
 * dialling and watches for a lost line afterwards. Changes are queued as events, and DeliverNext
 * later hands them to the application's callback. Everything shares one state object without a
 * lock, so the functions belong on one thread.
 */
#include "comms/LineService.h"

#include "comms/Hayes.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/SerialPort.h"
#include "platform/VendorSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

namespace {

using platform::Clock;
using platform::Pause;
using platform::Profile;
using platform::SerialPort;
using platform::VendorSettings;

using AppHandle = LineService::AppHandle;
using LineHandle = LineService::LineHandle;
using CallHandle = LineService::CallHandle;

constexpr int kWriteTimeoutMs = 1000;
// A modem answers a command within a fraction of a second; one that stays silent this long
// is taken to be absent.
constexpr int kCommandAnswerMs = 3000;
constexpr int kReadPollMs = 10;
constexpr int kCallPollMs = 25;
constexpr int kLongestEscapeGuardMs = 10000;
constexpr int kDialAbortSettleMs = 200;
// Whatever is already waiting, and no more: a line that chatters must not hold a drain.
constexpr int kMostDiscarded = 4096;
constexpr std::size_t kMaxResponseLength = 128;
constexpr std::uint32_t kDeviceCount = 1;
constexpr std::string_view kInitCommand = "ATE0Q0V1\r";
// Back to the stored profile, whatever an earlier call left behind.
constexpr std::string_view kResetCommand = "ATZ\r";
// The hang-up lets the user interface run this often, in polls of the port.
constexpr int kPollsPerPump = 10;
constexpr std::string_view kDialingCharacters = "0123456789*#ABCDabcd,WwPpTt!@+";
constexpr std::string_view kFormattingCharacters = " -().";

// The phase steers the service itself: what Tick does with a call and how it is hung up. It is
// separate from the state reported to the application, since a busy call has already Ended here
// while its state stays busy until Drop makes it idle.
enum class Phase { Dialing, Connected, Ended };

struct App {
    LineService::Callback callback = nullptr;
    std::string devicePath;
};

// The port is shared because a hang-up or a holder of GetID's result may still need the object
// after the line is gone. The abort flag is borrowed from the caller and read during hang-ups.
struct Line {
    AppHandle app = 0;
    std::uintptr_t instance = 0;
    std::shared_ptr<SerialPort> port;
    CallHandle call = 0;
    const bool* abort = nullptr;
    std::optional<std::int64_t> hangUpBy;
};

// The application is stored beside the line because a call can outlive its line: LineLost sets the
// line to 0, and Shutdown then finds the call by its application.
struct Call {
    AppHandle app = 0;
    LineHandle line = 0;
    std::uint32_t state = 0;
    std::uint32_t mode = 0;
    Phase phase = Phase::Dialing;
    std::string response;
    // Only a port that reported carrier while connected can be watched for its loss.
    bool carrierSeen = false;
};

// One callback's arguments plus its addressee. A call of 0 marks an event tied to no call, which
// is delivered even after the call it came from has been deallocated.
struct Event {
    AppHandle app = 0;
    CallHandle call = 0;
    std::uint32_t device = 0;
    std::uint32_t message = 0;
    std::uintptr_t instance = 0;
    std::uintptr_t param1 = 0;
    std::uintptr_t param2 = 0;
    std::uintptr_t param3 = 0;
};

// Applications, lines and calls draw their handles from one counter that starts at 0x100, so 0 can
// stand for "none" and a handle of one kind is not found in the map of another.
struct ServiceState {
    std::uint32_t nextHandle = 0x100;
    std::uint32_t nextRequest = 1;
    std::map<AppHandle, App> apps;
    std::map<LineHandle, Line> lines;
    std::map<CallHandle, Call> calls;
    std::deque<Event> queue;
    // Belongs to the application object, so it goes with it.
    QPointer<QObject> context;
    QPointer<QTimer> pollTimer;
    // While a modem is hung up the user interface runs, but the service itself waits: it
    // neither polls calls nor delivers notifications until the hang-up is over.
    bool hangingUp = false;
    int deferredDeliveries = 0;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

void Tick();

std::uint32_t NewHandle()
{
    ServiceState& state = State();
    return state.nextHandle++;
}

std::int32_t NewRequest()
{
    ServiceState& state = State();
    const std::uint32_t id = state.nextRequest;
    // After 0x7FFFFFFF comes 1, so a request id stays positive as a signed value and is never 0,
    // the result of a call that simply succeeded.
    state.nextRequest = state.nextRequest >= 0x7FFFFFFF ? 1 : state.nextRequest + 1;
    return static_cast<std::int32_t>(id);
}

// Null without an application object. Both pointers clear themselves when that object is
// destroyed, so a later application object gets a fresh context and timer.
QObject* Context()
{
    ServiceState& state = State();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (!state.context) {
        state.context = new QObject(app);
        state.pollTimer = new QTimer(state.context);
        state.pollTimer->setInterval(kCallPollMs);
        QObject::connect(state.pollTimer, &QTimer::timeout, state.context, [] { Tick(); });
    }
    return state.context;
}

void UpdatePolling()
{
    ServiceState& state = State();
    // A call that has ended but is not yet deallocated needs no polling, so the timer can stop
    // while handles are still in use.
    const bool active = std::any_of(state.calls.begin(), state.calls.end(),
        [](const auto& entry) { return entry.second.phase != Phase::Ended; });
    if (!Context() || !state.pollTimer)
        return;
    if (active && !state.pollTimer->isActive())
        state.pollTimer->start();
    else if (!active && state.pollTimer->isActive())
        state.pollTimer->stop();
}

// Handles one event for each queued invocation made by Post. During a hang-up the event stays in
// the queue and the invocation is only counted; HangUpModem issues the counted ones again, so no
// event is left without its delivery.
void DeliverNext()
{
    ServiceState& state = State();
    if (state.queue.empty())
        return;
    if (state.hangingUp) {
        ++state.deferredDeliveries;
        return;
    }
    // Copied and removed before the callback runs, because the callback may call the service again
    // and change the queue.
    const Event event = state.queue.front();
    state.queue.pop_front();
    auto app = state.apps.find(event.app);
    if (app == state.apps.end() || !app->second.callback)
        return;
    // A deallocated call hears nothing more.
    if (event.call != 0 && state.calls.find(event.call) == state.calls.end())
        return;
    app->second.callback(
        event.device, event.message, event.instance, event.param1, event.param2, event.param3);
}

// The callback is not run from here but later from the event loop, so the function that posts can
// finish and return its handle or request id first. Without an application object the event stays
// queued until WaitForNotification takes it.
void Post(const Event& event)
{
    ServiceState& state = State();
    state.queue.push_back(event);
    if (QObject* context = Context())
        QMetaObject::invokeMethod(
            context, [] { DeliverNext(); }, Qt::QueuedConnection);
}

void PostCallState(const Line& line, CallHandle handle, const Call& call)
{
    // The handle goes in twice: once as the call that DeliverNext checks for, once as the device
    // value the callback receives.
    Post(Event { line.app, handle, handle, LineService::kLineCallState, line.instance, call.state,
        call.mode, 0 });
}

void PostReply(const Line& line, std::int32_t request, std::int32_t result)
{
    // The detour through 32 unsigned bits keeps a negative result from being sign-extended where
    // pointers have 64 bits: -1 arrives as 0xFFFFFFFF.
    Post(Event { line.app, 0, 0, LineService::kLineReply, line.instance,
        static_cast<std::uintptr_t>(request),
        static_cast<std::uintptr_t>(static_cast<std::uint32_t>(result)), 0 });
}

bool WriteText(SerialPort& port, std::string_view text)
{
    return port.IsOpen()
        && port.Write(reinterpret_cast<const std::uint8_t*>(text.data()),
            static_cast<int>(text.size()), kWriteTimeoutMs);
}

void DiscardInput(SerialPort& port)
{
    std::uint8_t scratch[256];
    int left = kMostDiscarded;
    while (left > 0 && port.IsOpen() && port.BytesWaiting() > 0) {
        const int n = port.Read(scratch, std::min(left, static_cast<int>(sizeof scratch)));
        if (n <= 0)
            return;
        left -= n;
    }
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// What a hang-up listens to while it waits: the user interface keeps running, and a Cancel
// pressed during the hang-up (not the one that began it), or the end of the time the caller
// gave the hang-up, ends the waiting.
class HangUpWatch {
public:
    // A flag already raised at the start is ignored for the whole watch, even if it falls and
    // rises again meanwhile; the deadline still applies.
    HangUpWatch(const bool* abort, std::optional<std::int64_t> deadline)
        : m_abort(abort)
        , m_raisedBefore(abort && *abort)
        , m_deadline(deadline)
    {
    }

    bool Aborted() const
    {
        return (m_abort && *m_abort && !m_raisedBefore)
            || (m_deadline && Clock::Milliseconds() >= *m_deadline);
    }
    // One poll of the port; every few the user interface runs. False once aborted.
    bool Poll()
    {
        // On a quiet line with polls of about 10 ms this comes to roughly ten times a second. Code
        // run from here may close lines or free calls, so callers must look their handles up again
        // afterwards.
        if (++m_polls % kPollsPerPump == 0)
            platform::EventPump::Pump();
        return !Aborted();
    }

private:
    const bool* m_abort;
    bool m_raisedBefore;
    std::optional<std::int64_t> m_deadline;
    int m_polls = 0;
};

// Reads answer lines one byte at a time until one of the awaited results, so nothing beyond
// it is taken from the port. Other lines (echoes, data, other results) are passed over.
std::optional<std::int16_t> AwaitResult(SerialPort& port, std::int64_t timeoutMs,
    std::initializer_list<std::int16_t> awaited, HangUpWatch* watch = nullptr)
{
    // The time limit is checked only when nothing is waiting, so an answer that has already
    // reached the port is still read after the limit has passed.
    const std::int64_t deadline = Clock::Milliseconds() + timeoutMs;
    std::string line;
    while (port.IsOpen()) {
        if (watch && !watch->Poll())
            return std::nullopt;
        const int waiting = port.BytesWaiting();
        if (waiting < 0)
            return std::nullopt;
        // A quiet port is waited on for at least 1 ms, which keeps this loop from spinning when
        // the pause length is cut to nothing.
        if (waiting == 0) {
            if (Clock::Milliseconds() >= deadline)
                return std::nullopt;
            // The loop looks at what is waiting again, whatever ended the wait.
            static_cast<void>(port.WaitReadable(
                static_cast<int>(std::max<std::int64_t>(1, Pause::Length(kReadPollMs)))));
            continue;
        }
        std::uint8_t byte = 0;
        if (port.Read(&byte, 1) != 1)
            return std::nullopt;
        // In "\r\nOK\r\n" the first line feed ends an empty line, which is no result; the second
        // ends "OK" and gives code 0. Of an overlong line the first 128 characters are kept,
        // enough to recognise a result at its start.
        if (byte != '\n') {
            if (byte != '\r' && line.size() < kMaxResponseLength)
                line.push_back(static_cast<char>(byte));
            continue;
        }
        const std::optional<std::int16_t> code = hayes::LineResult(Trimmed(line));
        if (code && std::find(awaited.begin(), awaited.end(), *code) != awaited.end())
            return code;
        line.clear();
    }
    return std::nullopt;
}

// Strips punctuation and refuses the whole address at the first character that is neither
// punctuation nor dialable: "9, 12-34" becomes "9,1234". A carriage return is refused too, as it
// would end the dial command early. Nothing left, or more than the longest dialable length, is
// also refused.
std::optional<std::string> Dialable(std::string_view address)
{
    std::string dialable;
    for (const char c : address) {
        if (kFormattingCharacters.find(c) != std::string_view::npos)
            continue;
        if (kDialingCharacters.find(c) == std::string_view::npos)
            return std::nullopt;
        dialable.push_back(c);
    }
    if (dialable.empty() || dialable.size() > LineService::kMaxDialableLength)
        return std::nullopt;
    return dialable;
}

// Leaves data mode and hangs up; false when the modem did not answer, or Cancel cut the wait.
bool EscapeAndHangUp(SerialPort& port, HangUpWatch& watch)
{
    const int guard = LineService::EscapeGuardMs();
    // The guard's silence is ours to keep, not the line's: when the far end has hung up first,
    // the modem says so meanwhile and is on hook already.
    if (AwaitResult(port, Pause::Length(guard), { hayes::kNoCarrier }, &watch))
        return true;
    // An empty result above means either that the guard time passed quietly, which is the normal
    // way on, or that the watch was aborted, so the two are told apart here.
    if (watch.Aborted() || !WriteText(port, hayes::kEscape))
        return false;
    // The modem says OK only after its own guard time of silence; anything sent before
    // that would make the escape data.
    const std::optional<std::int16_t> escaped
        = AwaitResult(port, guard + kCommandAnswerMs, { hayes::kOk, hayes::kNoCarrier }, &watch);
    if (!escaped)
        return false;
    if (*escaped == hayes::kNoCarrier)
        return true;
    return WriteText(port, hayes::kHangUpCommand)
        && AwaitResult(port, kCommandAnswerMs, { hayes::kOk, hayes::kNoCarrier }, &watch);
}

// Puts the modem back on hook: a dial in progress is abandoned with any character, a
// connected call needs the escape to command mode first. A modem that answers neither is put
// on hook by dropping DTR, where the port has it.
void HangUpModem(SerialPort& port, Phase phase, const Line& line)
{
    if (!port.IsOpen() || phase == Phase::Ended)
        return;
    ServiceState& state = State();
    // The watch runs the user interface, whose timer would otherwise let Tick read the very
    // answers awaited here.
    state.hangingUp = true;
    HangUpWatch watch(line.abort, line.hangUpBy);
    bool heard = true;
    if (phase == Phase::Connected) {
        heard = EscapeAndHangUp(port, watch);
    } else {
        // Abandoning the dial may itself bring a "NO CARRIER". The pause and the discard remove
        // it, so that it is not taken for the answer to the hang-up command that follows.
        WriteText(port, "\r");
        Pause::Milliseconds(kDialAbortSettleMs);
        DiscardInput(port);
        heard = WriteText(port, hayes::kHangUpCommand)
            && AwaitResult(port, kCommandAnswerMs, { hayes::kOk, hayes::kNoCarrier }, &watch);
    }
    if (!heard && port.SetDtr(false))
        Pause::Milliseconds(LineService::kDtrDropMs);
    state.hangingUp = false;
    // One new invocation for each one held back, so that queued events and pending deliveries
    // match again.
    for (; state.deferredDeliveries > 0; --state.deferredDeliveries) {
        if (QObject* context = Context())
            QMetaObject::invokeMethod(
                context, [] { DeliverNext(); }, Qt::QueuedConnection);
    }
}

// The service lost the port: the call goes idle and the line closes.
void LineLost(LineHandle handle)
{
    ServiceState& state = State();
    auto line = state.lines.find(handle);
    if (line == state.lines.end())
        return;
    // Copied because the entry is erased next, while its port, call and application are still
    // needed. The events can be posted after that, since delivery looks up the application and the
    // call but not the line.
    const Line lost = line->second;
    state.lines.erase(line);
    if (lost.port)
        lost.port->Close();
    auto call = state.calls.find(lost.call);
    if (call != state.calls.end()) {
        call->second.line = 0;
        // A call that is already idle gets no second idle notice. Otherwise the call's notice is
        // queued ahead of the line's close, so the application hears them in that order.
        if (call->second.state != LineService::kCallStateIdle) {
            call->second.state = LineService::kCallStateIdle;
            call->second.mode = 0;
            call->second.phase = Phase::Ended;
            PostCallState(lost, call->first, call->second);
        }
    }
    Post(Event { lost.app, 0, handle, LineService::kLineClose, lost.instance, 0, 0, 0 });
    UpdatePolling();
}

void HandleResult(const Line& line, CallHandle handle, Call& call, std::string_view text)
{
    const std::optional<std::int16_t> code = hayes::LineResult(text);
    if (!code)
        return;
    // Any speed counts: "CONNECT 9600" is not in the table but still comes back as kConnectOther,
    // which IsConnect accepts.
    if (hayes::IsConnect(*code)) {
        call.state = LineService::kCallStateConnected;
        call.mode = 0;
        call.phase = Phase::Connected;
        const auto lines = line.port->ReadModemLines();
        // A port that cannot report its modem lines, or shows no carrier now, leaves this false,
        // and WatchCarrier then relies on the port's own failure alone.
        call.carrierSeen = lines && lines->carrierDetect;
        PostCallState(line, handle, call);
        return;
    }
    switch (*code) {
    case hayes::kBusy:
        call.state = LineService::kCallStateBusy;
        call.mode = LineService::kBusyStation;
        break;
    case hayes::kNoCarrier:
        call.state = LineService::kCallStateDisconnected;
        call.mode = LineService::kDisconnectUnavail;
        break;
    case hayes::kNoAnswer:
        call.state = LineService::kCallStateDisconnected;
        call.mode = LineService::kDisconnectNoAnswer;
        break;
    case hayes::kNoDialTone:
        call.state = LineService::kCallStateDisconnected;
        call.mode = LineService::kDisconnectNoDialTone;
        break;
    case hayes::kError:
        call.state = LineService::kCallStateDisconnected;
        call.mode = LineService::kDisconnectUnknown;
        break;
    default:
        // OK, RING and the like change nothing.
        return;
    }
    // Polling stops for this call, yet it stays in the map as busy or disconnected. The
    // application has to Drop it to idle before DeallocateCall accepts it.
    call.phase = Phase::Ended;
    PostCallState(line, handle, call);
}

// Follows the modem's answers while dialling; stops at the line that ends CONNECT, leaving
// whatever follows to the call's reader.
void FollowDialling(LineHandle lineHandle, CallHandle handle)
{
    ServiceState& state = State();
    while (true) {
        // Looked up again for each byte, because the previous one may have completed a result.
        // After CONNECT the phase is no longer Dialing, so the loop ends before it takes the first
        // byte of data.
        auto line = state.lines.find(lineHandle);
        auto call = state.calls.find(handle);
        if (line == state.lines.end() || call == state.calls.end()
            || call->second.phase != Phase::Dialing)
            return;
        SerialPort& port = *line->second.port;
        const int waiting = port.IsOpen() ? port.BytesWaiting() : SerialPort::kLineFailure;
        if (waiting < 0) {
            LineLost(lineHandle);
            return;
        }
        if (waiting == 0)
            return;
        std::uint8_t byte = 0;
        const int n = port.Read(&byte, 1);
        if (n < 0) {
            LineLost(lineHandle);
            return;
        }
        if (n == 0)
            return;
        std::string& response = call->second.response;
        if (byte == '\n') {
            // Trimmed returns a view into the buffer, so the text is copied before the buffer is
            // cleared.
            const std::string text(Trimmed(response));
            response.clear();
            HandleResult(line->second, handle, call->second, text);
        } else if (byte != '\r') {
            // Unlike AwaitResult, this drops the oldest character of an overlong line and keeps
            // the latest 128.
            if (response.size() >= kMaxResponseLength)
                response.erase(0, 1);
            response.push_back(static_cast<char>(byte));
        }
    }
}

void WatchCarrier(LineHandle lineHandle, const Call& call)
{
    ServiceState& state = State();
    auto line = state.lines.find(lineHandle);
    if (line == state.lines.end())
        return;
    SerialPort& port = *line->second.port;
    // Counting the waiting bytes takes none of them, and tells a hang-up.
    bool lost = !port.IsOpen() || port.BytesWaiting() < 0;
    if (!lost && call.carrierSeen) {
        const auto lines = port.ReadModemLines();
        // Modem lines that cannot be read this time do not count as a loss; only a reported
        // absence of carrier does.
        lost = lines && !lines->carrierDetect;
    }
    if (lost)
        LineLost(lineHandle);
}

void Tick()
{
    ServiceState& state = State();
    if (state.hangingUp)
        return;
    // The handles are gathered first and each call is looked up again before use, so the handlers
    // are free to change the service's maps without upsetting this walk.
    std::vector<std::pair<CallHandle, LineHandle>> active;
    for (const auto& [handle, call] : state.calls) {
        if (call.phase != Phase::Ended && call.line != 0)
            active.emplace_back(handle, call.line);
    }
    for (const auto& [handle, line] : active) {
        auto call = state.calls.find(handle);
        if (call == state.calls.end())
            continue;
        if (call->second.phase == Phase::Dialing)
            FollowDialling(line, handle);
        else if (call->second.phase == Phase::Connected)
            WatchCarrier(line, call->second);
    }
    UpdatePolling();
}

// Makes a call idle, after hanging up the modem if asked to. It posts nothing, so a caller that
// wants the application told must do that itself, as Drop does.
void EndCall(CallHandle handle, bool hangUp)
{
    ServiceState& state = State();
    auto call = state.calls.find(handle);
    if (call == state.calls.end())
        return;
    auto line = state.lines.find(call->second.line);
    if (hangUp && line != state.lines.end() && line->second.port) {
        // The line may go while the user interface runs; the port stays for the hang-up.
        const std::shared_ptr<SerialPort> port = line->second.port;
        HangUpModem(*port, call->second.phase, line->second);
        // The hang-up may have run application code that freed this call, so the earlier iterator
        // cannot be used any more.
        call = state.calls.find(handle);
        if (call == state.calls.end())
            return;
    }
    call->second.phase = Phase::Ended;
    call->second.state = LineService::kCallStateIdle;
    call->second.mode = 0;
}

void CloseLine(LineHandle handle)
{
    ServiceState& state = State();
    auto line = state.lines.find(handle);
    if (line == state.lines.end())
        return;
    const CallHandle callHandle = line->second.call;
    // The call is hung up while the port is still open. Erasing it also silences its queued
    // notices, because DeliverNext skips events of a call that no longer exists. The line is then
    // looked up again, as it may have gone during the hang-up.
    if (state.calls.count(callHandle)) {
        EndCall(callHandle, true);
        state.calls.erase(callHandle);
        line = state.lines.find(handle);
        if (line == state.lines.end())
            return;
    }
    if (line->second.port)
        line->second.port->Close();
    state.lines.erase(handle);
    UpdatePolling();
}

} // namespace

std::string LineService::ConfiguredDevice()
{
    return Profile::ReadString(kDeviceSetting);
}

// Surrounding blanks are allowed. " 1500 " gives 1500, "20000" is cut to 10000, and text that is
// missing, not a number, zero or negative gives the default.
int LineService::EscapeGuardMs()
{
    const std::string text = VendorSettings::Read(kEscapeGuardSetting);
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    if (!ok || value <= 0)
        return kDefaultEscapeGuardMs;
    return std::min(value, kLongestEscapeGuardMs);
}

std::int32_t LineService::Initialize(AppHandle* app, Callback callback, std::string_view appName,
    std::uint32_t* deviceCount, std::string_view deviceName)
{
    (void)appName;
    if (!app || !deviceCount || !callback)
        return kErrInvalPointer;
    // A name given by the caller wins over the configured one. The path is stored with the
    // application, so a later change of the setting does not affect its lines. Only the path's
    // existence is checked here; the port is opened in Open.
    const std::string path = deviceName.empty() ? ConfiguredDevice() : std::string(deviceName);
    if (path.empty()
        || !QFileInfo::exists(
            QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()))))
        return kErrOperationUnavail;
    ServiceState& state = State();
    const AppHandle handle = NewHandle();
    state.apps[handle] = App { callback, path };
    Context();
    *app = handle;
    *deviceCount = kDeviceCount;
    return 0;
}

std::int32_t LineService::NegotiateAPIVersion(AppHandle app, std::uint32_t deviceId,
    std::uint32_t lowVersion, std::uint32_t highVersion, std::uint32_t* version,
    ExtensionId* extension)
{
    ServiceState& state = State();
    if (!state.apps.count(app))
        return kErrInvalAppHandle;
    if (!version)
        return kErrInvalPointer;
    if (deviceId >= kDeviceCount)
        return kErrBadDeviceId;
    // The caller's range and the supported one must overlap. The answer is the highest version in
    // both, so a caller that could go higher gets kApiVersion.
    if (highVersion < kLowestApiVersion || lowVersion > kApiVersion || lowVersion > highVersion)
        return kErrIncompatibleApiVersion;
    *version = std::min(highVersion, kApiVersion);
    if (extension)
        extension->fill(0);
    return 0;
}

std::int32_t LineService::Open(AppHandle app, std::uint32_t deviceId, LineHandle* line,
    std::uint32_t apiVersion, std::uint32_t extVersion, std::uintptr_t callbackInstance,
    std::uint32_t privileges, std::uint32_t mediaModes, const CallParams* params)
{
    (void)extVersion;
    (void)privileges;
    ServiceState& state = State();
    auto found = state.apps.find(app);
    if (found == state.apps.end())
        return kErrInvalAppHandle;
    if (!line)
        return kErrInvalPointer;
    if (deviceId != kLineMapper && deviceId >= kDeviceCount)
        return kErrBadDeviceId;
    if (apiVersion < kLowestApiVersion || apiVersion > kApiVersion)
        return kErrIncompatibleApiVersion;
    if ((mediaModes & kMediaDataModem) == 0)
        return kErrInvalMediaMode;
    // A device carries one line at a time, whichever application opened it. The paths are compared
    // as text.
    for (const auto& entry : state.lines) {
        if (entry.second.port && entry.second.port->Path() == found->second.devicePath)
            return kErrAllocated;
    }
    auto port = SerialPort::Create();
    if (!port->Open(found->second.devicePath))
        return kErrResourceUnavail;
    // A rate the port refuses leaves it at its own; the modem's answer below tells.
    if (params && params->maxRate > 0 && !port->SetSpeed(static_cast<int>(params->maxRate)))
        qWarning("The modem's port refused %u bit/s.", params->maxRate);
    // Whatever an earlier call left in the port must not pass for an answer now, and a
    // command line it left half typed in the modem is ended before the reset.
    DiscardInput(*port);
    WriteText(*port, "\r");
    Pause::Milliseconds(kDialAbortSettleMs);
    DiscardInput(*port);
    // Either OK or ERROR will do here, since both prove that a modem is listening. Silence means
    // there is none.
    if (!WriteText(*port, kResetCommand)
        || !AwaitResult(*port, kCommandAnswerMs, { hayes::kOk, hayes::kError })) {
        port->Close();
        return kErrNoDevice;
    }
    // This one must succeed: the answers are recognised as words, so the modem has to send result
    // codes, and send them in verbal form.
    if (!WriteText(*port, kInitCommand)
        || AwaitResult(*port, kCommandAnswerMs, { hayes::kOk, hayes::kError }) != hayes::kOk) {
        port->Close();
        return kErrOperationUnavail;
    }
    // The line is registered only after the modem has accepted its setup, so a failed Open leaves
    // no handle behind and its port closed.
    const LineHandle handle = NewHandle();
    state.lines[handle] = Line { app, callbackInstance, std::move(port), 0, nullptr, std::nullopt };
    *line = handle;
    return 0;
}

std::int32_t LineService::TranslateAddress(AppHandle app, std::uint32_t deviceId,
    std::uint32_t apiVersion, std::string_view address, std::uint32_t card, std::uint32_t flags,
    TranslateOutput* output)
{
    (void)apiVersion;
    (void)card;
    (void)flags;
    if (!State().apps.count(app))
        return kErrInvalAppHandle;
    if (!output)
        return kErrInvalPointer;
    if (deviceId >= kDeviceCount)
        return kErrBadDeviceId;
    const std::optional<std::string> dialable = Dialable(address);
    if (!dialable)
        return kErrInvalAddress;
    // The first form is for MakeCall, the second for the eye: " (12) 34 " gives "1234" and "(12)
    // 34".
    output->dialable = *dialable;
    output->displayable = std::string(Trimmed(address));
    return 0;
}

// Starts dialling and returns a positive request id at once. Whether the call connects is learnt
// later by Tick, which reads the modem's answers and posts the new state.
std::int32_t LineService::MakeCall(LineHandle lineHandle, CallHandle* callHandle,
    std::string_view address, std::uint32_t countryCode, const CallParams* params)
{
    (void)countryCode;
    (void)params;
    ServiceState& state = State();
    auto line = state.lines.find(lineHandle);
    if (line == state.lines.end())
        return kErrInvalLineHandle;
    if (!callHandle)
        return kErrInvalPointer;
    // A call occupies its line until it is deallocated, even when it has long ended. After a busy
    // signal the application must call Drop and DeallocateCall before it dials again.
    if (line->second.call != 0 && state.calls.count(line->second.call))
        return kErrCallUnavail;
    const std::optional<std::string> dialable = Dialable(address);
    if (!dialable)
        return kErrInvalAddress;
    SerialPort& port = *line->second.port;
    // An old answer still in the port would be read by FollowDialling as the outcome of this call.
    DiscardInput(port);
    if (!WriteText(port, "ATD" + *dialable + "\r")) {
        if (!port.IsOpen())
            LineLost(lineHandle);
        return kErrResourceUnavail;
    }
    const CallHandle handle = NewHandle();
    Call call;
    call.app = line->second.app;
    call.line = lineHandle;
    call.state = kCallStateDialing;
    state.calls[handle] = call;
    line->second.call = handle;
    *callHandle = handle;
    const std::int32_t request = NewRequest();
    // Both notices are queued, the reply first, so the caller already holds the request id and the
    // call handle when its callback hears of them.
    PostReply(line->second, request, 0);
    PostCallState(line->second, handle, call);
    UpdatePolling();
    return request;
}

std::int32_t LineService::GetID(LineHandle lineHandle, std::uint32_t addressId,
    CallHandle callHandle, std::uint32_t select, std::string_view deviceClass, DeviceId* id)
{
    (void)addressId;
    ServiceState& state = State();
    if (!id)
        return kErrInvalPointer;
    if (select == kCallSelectLine) {
        if (!state.lines.count(lineHandle))
            return kErrInvalLineHandle;
        if (deviceClass != "tapi/line")
            return kErrInvalDeviceClass;
        id->deviceId = 0;
        return 0;
    }
    if (select != kCallSelectCall)
        return kErrInvalCallSelect;
    auto call = state.calls.find(callHandle);
    if (call == state.calls.end())
        return kErrInvalCallHandle;
    if (deviceClass == "tapi/line") {
        id->deviceId = 0;
        return 0;
    }
    if (deviceClass != "comm/datamodem")
        return kErrInvalDeviceClass;
    auto line = state.lines.find(call->second.line);
    // The port is handed out only once the call is connected. Until then FollowDialling reads from
    // it, and a second reader would take bytes of the modem's answers.
    if (call->second.phase != Phase::Connected || line == state.lines.end()
        || !line->second.port->IsOpen())
        return kErrInvalCallState;
    // The receiver shares ownership, so the port object lives on after the line is gone, although
    // CloseLine and LineLost close it.
    id->port = line->second.port;
    return 0;
}

std::int32_t LineService::GetCallStatus(CallHandle callHandle, CallStatus* status)
{
    ServiceState& state = State();
    auto call = state.calls.find(callHandle);
    if (call == state.calls.end())
        return kErrInvalCallHandle;
    if (!status)
        return kErrInvalPointer;
    status->callState = call->second.state;
    status->callStateMode = call->second.mode;
    status->callPrivilege = kPrivilegeOwner;
    return 0;
}

// A call that is dialling or connected is hung up on the modem first, which can take seconds while
// the user interface runs. A busy or disconnected call has already ended, so it only turns idle.
std::int32_t LineService::Drop(CallHandle callHandle, const char* userUserInfo, std::uint32_t size)
{
    (void)userUserInfo;
    (void)size;
    ServiceState& state = State();
    auto call = state.calls.find(callHandle);
    if (call == state.calls.end())
        return kErrInvalCallHandle;
    if (call->second.state == kCallStateIdle)
        return kErrInvalCallState;
    EndCall(callHandle, true);
    UpdatePolling();
    call = state.calls.find(callHandle);
    if (call == state.calls.end())
        return kErrInvalCallHandle;
    const std::int32_t request = NewRequest();
    auto line = state.lines.find(call->second.line);
    // A call whose line has gone meanwhile still gets its request id, but no notices follow, since
    // the line supplies their addressee.
    if (line != state.lines.end()) {
        PostCallState(line->second, callHandle, call->second);
        PostReply(line->second, request, 0);
    }
    return request;
}

std::int32_t LineService::DeallocateCall(CallHandle callHandle)
{
    ServiceState& state = State();
    auto call = state.calls.find(callHandle);
    if (call == state.calls.end())
        return kErrInvalCallHandle;
    // Only an idle call can be freed, which makes Drop, or the loss of the line, come first.
    if (call->second.state != kCallStateIdle)
        return kErrInvalCallState;
    auto line = state.lines.find(call->second.line);
    // The line may already refer to a newer call or to none, so its entry is cleared only if it
    // still names this one.
    if (line != state.lines.end() && line->second.call == callHandle)
        line->second.call = 0;
    state.calls.erase(call);
    UpdatePolling();
    return 0;
}

std::int32_t LineService::Close(LineHandle lineHandle)
{
    if (!State().lines.count(lineHandle))
        return kErrInvalLineHandle;
    CloseLine(lineHandle);
    return 0;
}

std::int32_t LineService::Shutdown(AppHandle app)
{
    ServiceState& state = State();
    if (!state.apps.count(app))
        return kErrInvalAppHandle;
    // Collected first because CloseLine erases from the map being walked.
    std::vector<LineHandle> lines;
    for (const auto& [handle, line] : state.lines) {
        if (line.app == app)
            lines.push_back(handle);
    }
    for (const LineHandle handle : lines)
        CloseLine(handle);
    // Calls still here are those that CloseLine did not reach, such as one whose line was lost
    // earlier.
    for (auto call = state.calls.begin(); call != state.calls.end();) {
        if (call->second.app == app)
            call = state.calls.erase(call);
        else
            ++call;
    }
    state.apps.erase(app);
    // Deliveries already scheduled for these events find the queue shorter or empty, which
    // DeliverNext accepts.
    state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                          [app](const Event& event) { return event.app == app; }),
        state.queue.end());
    UpdatePolling();
    return 0;
}

std::int32_t LineService::SetAbortFlag(LineHandle lineHandle, const bool* flag)
{
    auto line = State().lines.find(lineHandle);
    if (line == State().lines.end())
        return kErrInvalLineHandle;
    // Only the pointer is stored, so the flag must stay valid until it is replaced or the line is
    // gone. Null removes it.
    line->second.abort = flag;
    return 0;
}

std::int32_t LineService::SetHangUpDeadline(
    LineHandle lineHandle, std::optional<std::int64_t> deadline)
{
    auto line = State().lines.find(lineHandle);
    if (line == State().lines.end())
        return kErrInvalLineHandle;
    // An absolute time on the process clock, not a duration. It holds for every later hang-up of
    // this line until it is replaced or cleared with an empty value.
    line->second.hangUpBy = deadline;
    return 0;
}

// For a connection that someone else has found to be gone: the call turns idle without a hang-up
// and without a notice. A call that has already ended keeps its state, so a busy one remains busy.
std::int32_t LineService::CallDropped(CallHandle callHandle)
{
    ServiceState& state = State();
    auto call = state.calls.find(callHandle);
    if (call == state.calls.end())
        return kErrInvalCallHandle;
    if (call->second.phase == Phase::Ended)
        return 0;
    call->second.phase = Phase::Ended;
    call->second.state = kCallStateIdle;
    call->second.mode = 0;
    // Whoever reported it knows already; the manager finds the call idle when it drops it.
    UpdatePolling();
    return 0;
}

void LineService::WaitForNotification(int maxMilliseconds)
{
    const int wait = std::max(maxMilliseconds, 0);
    if (Context()) {
        // The timer bounds the wait; any notification or other event ends it sooner.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(wait);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    // Without an event loop the service runs its own steps here.
    Tick();
    // One poll interval at most, so that the caller's next round reaches Tick again in good time:
    // a wait of 500 ms pauses for 25.
    if (State().queue.empty())
        Pause::Milliseconds(std::min(wait, kCallPollMs));
    while (!State().queue.empty())
        DeliverNext();
}

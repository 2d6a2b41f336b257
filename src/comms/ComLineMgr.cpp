/*
 * Places a modem call through LineService and reports its progress to a notification function.
 * Dial opens the service and the line where needed, translates the number, starts the call and
 * waits. While it waits, the service delivers messages to lineCallbackFunc, and their handlers
 * change the state that the wait tests: m_commHandle means connected, m_callEnded means the call
 * is over. DropCall is the common way to end a call and may be reached from those handlers.
 * Handles are released in reverse order: call, line, service.
 */
#include "comms/ComLineMgr.h"

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/SerialDeviceCheck.h"
#include "script/NimStringTable.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Sent as it stands, with no look-up in the string table.
constexpr std::string_view kLineClosedText = "Line was closed";
constexpr int kOpenFailedEntry = 30;
constexpr std::string_view kOpenFailedText = "A phone line could not be opened";
constexpr std::string_view kCodeField = "%X";

// Entries of the string table "CMGR", each shown with its text when the table has none.
constexpr int kDialToneEntry = 2;
constexpr int kDialingEntry = 3;
constexpr int kProceedingEntry = 4;
constexpr int kBusyEntry = 5;
constexpr int kIdleEntry = 6;
constexpr int kSpecialInfoEntry = 7;
constexpr int kDisconnectedNormalEntry = 8;
constexpr int kDisconnectedUnknownEntry = 9;
constexpr int kRejectedEntry = 10;
constexpr int kPickedUpEntry = 11;
constexpr int kForwardedEntry = 12;
constexpr int kDisconnectedBusyEntry = 13;
constexpr int kNoAnswerEntry = 14;
constexpr int kBadAddressEntry = 15;
constexpr int kUnreachableEntry = 16;
constexpr int kCongestionEntry = 17;
constexpr int kIncompatibleEntry = 18;
constexpr int kUnavailEntry = 19;
constexpr int kNoDialToneEntry = 20;
constexpr int kAlreadyConnectedEntry = 21;
constexpr int kConnectedEntry = 22;
constexpr int kCallUnavailEntry = 23;
constexpr int kAddressBlockedEntry = 24;
constexpr int kResourceUnavailEntry = 25;
constexpr int kUnknownErrorEntry = 26;
constexpr int kRingBackEntry = 27;

// Ties a disconnect mode to its string table entry and fallback text; OnDisconnected takes the
// first row whose mode matches.
struct DisconnectEntry {
    std::uint32_t mode;
    int entry;
    std::string_view text;
};

constexpr DisconnectEntry kDisconnectMessages[] = {
    { LineService::kDisconnectNormal, kDisconnectedNormalEntry, "Remote Party Disconnected" },
    { LineService::kDisconnectUnknown, kDisconnectedUnknownEntry, "Disconnected: Unknown reason" },
    { LineService::kDisconnectReject, kRejectedEntry, "Remote Party rejected call" },
    { LineService::kDisconnectPickup, kPickedUpEntry, "Disconnected: Local phone picked up" },
    { LineService::kDisconnectForwarded, kForwardedEntry, "Disconnected: Forwarded" },
    { LineService::kDisconnectBusy, kDisconnectedBusyEntry, "Disconnected: Busy" },
    { LineService::kDisconnectNoAnswer, kNoAnswerEntry, "Disconnected: No Answer" },
    { LineService::kDisconnectBadAddress, kBadAddressEntry, "Disconnected: Bad Address" },
    { LineService::kDisconnectUnreachable, kUnreachableEntry, "Disconnected: Unreachable" },
    { LineService::kDisconnectCongestion, kCongestionEntry, "Disconnected: Congestion" },
    { LineService::kDisconnectIncompatible, kIncompatibleEntry, "Disconnected: Incompatible" },
    { LineService::kDisconnectUnavail, kUnavailEntry, "Disconnected: Unavail" },
    { LineService::kDisconnectNoDialTone, kNoDialToneEntry, "Disconnected: No Dial Tone" },
};
// Used for a mode that has no row in the table above.
constexpr int kBadReasonEntry = 28;
constexpr std::string_view kBadReasonText = "Disconnected: LINECALLSTATE; Bad Reason";

constexpr int kDeviceProblemEntry = 31;
constexpr std::string_view kDeviceProblemText = "The modem cannot be used:";

constexpr int kNoDeviceEntry = 32;
constexpr std::string_view kNoDeviceText
    = "No modem is set up: give the setting %s in %s the modem's port, such as /dev/ttyS0.";
constexpr int kSilentModemEntry = 33;
constexpr std::string_view kSilentModemText = "The modem on %s does not answer.";

constexpr int kNoLineEntry = 29;
constexpr std::string_view kNoLineText
    = "There is no line available. Make sure it is not in use or check modem settings";

// The texts come from the script's table: each %s takes the next value and nothing else in
// them is read as a format.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values)
{
    std::string out;
    const std::string_view* next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With the text "%s on %s" and the single value "A" the result is "A on %s": once the
        // values run out, a further %s is copied as it stands. Inserted values are not scanned, so
        // a %s inside one stays too.
        if (text.substr(i, 2) == "%s" && next != values.end()) {
            out += *next++;
            // Together with the loop's own step this passes both characters of the %s.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Releasing a call or a line goes on whatever the service answers; a refusal means a handle
// mix-up, which the log keeps.
void LogRefusal(std::int32_t result, const char* request)
{
    if (result != 0)
        qWarning("The line service refused %s (%08X).", request, static_cast<unsigned>(result));
}

} // namespace

ComLineMgr::ComLineMgr() = default;

ComLineMgr::~ComLineMgr()
{
    // The target is cleared before CloseLine, so a message handled while the line closes finds
    // nobody to notify.
    m_notify = nullptr;
    m_notifyDevice = nullptr;
    // Closing the line and shutting the service down drop what was still queued for it.
    CloseLine();
}

void ComLineMgr::lineCallbackFunc(std::uint32_t device, std::uint32_t message,
    std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3)
{
    // The instance is the manager's own address, which OpenLine gave to LineService::Open; a
    // message carrying zero is ignored.
    if (auto* manager = reinterpret_cast<ComLineMgr*>(instance))
        manager->OnLineMessage(device, message, instance, param1, param2, param3);
}

void ComLineMgr::SetNotificationTarget(NotifyFunction function, TapiSerial* device)
{
    m_notify = function;
    m_notifyDevice = device;
}

std::string ComLineMgr::Message(int entry, std::string_view fallback)
{
    return LookupString(fallback, entry, kTable);
}

void ComLineMgr::Notify(const std::string& text)
{
    if (m_notify)
        m_notify(Notice { text, false }, m_notifyDevice);
}

// Sends an empty text with the flag set, while Notify sends its text with the flag clear, so the
// target can tell the end of the line from a progress text.
void ComLineMgr::NotifyLineEnded()
{
    if (m_notify)
        m_notify(Notice { std::string(), true }, m_notifyDevice);
}

void ComLineMgr::NotifyEntry(int entry, std::string_view fallback)
{
    Notify(Message(entry, fallback));
}

void ComLineMgr::ForgetCommHandle()
{
    // The service owns the port and closes it with the line; the manager only lets go.
    m_commHandle.reset();
}

// Made on first use and then kept: opening the line and making the call work on the same object,
// and its values carry over from one call to the next.
LineService::CallParams& ComLineMgr::CallParams()
{
    if (!m_callParams)
        m_callParams.emplace();
    return *m_callParams;
}

std::string ComLineMgr::ModemDevice() const
{
    // The result may be empty when neither source names a device; OpenLine tests for that.
    return m_deviceName.empty() ? LineService::ConfiguredDevice() : m_deviceName;
}

// Brings up what is missing, in order: the service, the API version, the line. Open handles are
// reused, so with both open a repeated call only negotiates the version again. On failure the
// service's code goes to error, which may be null. Stages that worked stay open: when only the
// line fails, the service handle is kept for the next try.
bool ComLineMgr::OpenLine(std::int32_t* error)
{
    std::int32_t result = 0;
    // Dial sends this text if it is set and its general no-line text otherwise, so a problem left
    // from an earlier try must not remain.
    m_openProblem.clear();
    if (!m_hLineApp) {
        // A device named but unusable is the user's to mend: say which and why.
        const std::string device = ModemDevice();
        // A missing device does not end the attempt: the text is stored and printed, and the
        // result of Initialize below decides.
        if (device.empty()) {
            // There is no settings dialog: the text names the file to edit.
            m_openProblem = FillIn(Message(kNoDeviceEntry, kNoDeviceText),
                { LineService::kDeviceSetting, platform::Profile::FilePath().toStdString() });
            std::fprintf(stderr, "%s\n", m_openProblem.c_str());
        } else if (std::string problem = platform::SerialDeviceProblem(device); !problem.empty()) {
            // The box carries the details here. m_openProblem stays empty, so Dial goes on to send
            // its general no-line text.
            platform::MessageBox::Show(
                Message(kDeviceProblemEntry, kDeviceProblemText) + " " + problem, {});
            if (error)
                *error = LineService::kErrOperationUnavail;
            return false;
        }
        std::uint32_t deviceCount = 0;
        result = LineService::Initialize(
            &m_hLineApp, &ComLineMgr::lineCallbackFunc, kAppName, &deviceCount, m_deviceName);
        if (result != 0) {
            // The handle must be zero after a failure, or the next OpenLine would skip Initialize.
            m_hLineApp = 0;
            if (error)
                *error = result;
            return false;
        }
    }
    LineService::ExtensionId extension {};
    result = LineService::NegotiateAPIVersion(m_hLineApp, 0, LineService::kLowestApiVersion,
        LineService::kApiVersion, &m_apiVersion, &extension);
    if (result != 0) {
        if (error)
            *error = result;
        return false;
    }
    if (!m_hLine) {
        // The address of this manager goes along as the instance value and comes back in
        // lineCallbackFunc, so the object has to stay where it is while the line is open.
        result = LineService::Open(m_hLineApp, LineService::kLineMapper, &m_hLine, m_apiVersion, 0,
            reinterpret_cast<std::uintptr_t>(this), LineService::kPrivilegeNone,
            LineService::kMediaDataModem, &CallParams());
        if (result != 0) {
            // Zero again, so the next try opens the line instead of taking it for open.
            m_hLine = 0;
            if (error)
                *error = result;
            if (result == LineService::kErrNoDevice) {
                // The port opened: the line is there, the modem on it is not.
                m_openProblem
                    = FillIn(Message(kSilentModemEntry, kSilentModemText), { ModemDevice() });
                platform::MessageBox::Show(m_openProblem, {});
            } else {
                platform::MessageBox::Show(Message(kOpenFailedEntry, kOpenFailedText), {});
            }
            return false;
        }
        // The flag and the deadline may have been set before there was a line; their setters store
        // them, and a newly opened line gets them here.
        LogRefusal(LineService::SetAbortFlag(m_hLine, m_abortFlag), "the cancel flag");
        LogRefusal(
            LineService::SetHangUpDeadline(m_hLine, m_hangUpDeadline), "the hang-up deadline");
    }
    return m_hLine != 0;
}

// Returns 1 when WaitForConnect ends with a port in hand, otherwise 0. A line that does not open
// or a call that cannot be started is reported to the notification target before returning.
int ComLineMgr::Dial(std::string_view number)
{
    // DropCall leaves this true after an earlier call, and WaitForConnect would then return at
    // once.
    m_callEnded = false;
    std::int32_t error = 0;
    if (!OpenLine(&error)) {
        if (m_openProblem.empty())
            NotifyEntry(kNoLineEntry, kNoLineText);
        else
            Notify(m_openProblem);
        return 0;
    }
    CallParams().addressMode = 0;
    std::string dialable;
    std::string displayable;
    TranslateNumber(number, &dialable, &displayable);
    const std::int32_t result
        = LineService::MakeCall(m_hLine, &m_hCall, dialable, 0, &CallParams());
    // Only a negative result is an error; zero and positive values go on to the wait.
    if (result < 0) {
        Notify(ErrorText(result));
        return 0;
    }
    return WaitForConnect();
}

// Runs until a port handle appears, the abort flag is set or m_callEnded turns true. The handlers
// called from inside the loop make these changes, so a connection or a busy line is seen in the
// next round.
int ComLineMgr::WaitForConnect()
{
    m_lastReply = LineService::kErrOperationFailed;
    const std::int64_t start = platform::Clock::Milliseconds();
    while (!m_callEnded) {
        // The port is tested before the abort flag, so a call that connected in the same round as
        // a cancel still counts as connected.
        if (m_commHandle)
            return 1;
        if (m_abortFlag && *m_abortFlag)
            break;
        // The service's notifications are handled in here.
        LineService::WaitForNotification(static_cast<int>(kNotificationWaitMs));
        // The time counts from the start of this wait and is tested once a round, so the limit can
        // be overrun by the length of one round.
        if (platform::Clock::Milliseconds() - start > kConnectLimitMs)
            m_callEnded = true;
    }
    // The port is tested again because the last round may have brought it: if the call connects
    // just as the limit passes, m_callEnded ends the loop and the result is still 1.
    return m_commHandle ? 1 : 0;
}

// Either output may be null. dialable starts as the number itself and so remains usable when a
// request fails; displayable is written only when the translation succeeds.
void ComLineMgr::TranslateNumber(
    std::string_view number, std::string* dialable, std::string* displayable)
{
    if (dialable)
        dialable->assign(number);
    // TranslateAddress wants a device id, which the open line handle supplies.
    LineService::DeviceId id;
    // Without its line there is nothing to translate for; the call then fails on its own.
    if (LineService::GetID(m_hLine, 0, 0, LineService::kCallSelectLine, "tapi/line", &id) != 0)
        return;
    LineService::TranslateOutput output;
    if (LineService::TranslateAddress(
            m_hLineApp, id.deviceId, LineService::kApiVersion, number, 0, 0, &output)
        != 0)
        return;
    if (dialable)
        *dialable = output.dialable;
    if (displayable)
        *displayable = output.displayable;
}

void ComLineMgr::OnLineMessage(std::uint32_t device, std::uint32_t message, std::uintptr_t instance,
    std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3)
{
    (void)instance;
    switch (message) {
    case LineService::kLineCallState:
        OnCallState(device, param1, param2, param3);
        break;
    case LineService::kLineClose:
        // The line is already closed on the service's side, so the handles are only zeroed.
        // DropCall and CloseLine then find no call or line to release.
        m_hLine = 0;
        m_hCall = 0;
        Notify(std::string(kLineClosedText));
        NotifyLineEnded();
        ForgetCommHandle();
        m_isConnected = false;
        break;
    case LineService::kLineReply:
        OnReply(param1, param2);
        break;
    default:
        // Device-state changes, new devices and the rest concern no call of ours.
        break;
    }
}

void ComLineMgr::OnReply(std::uintptr_t requestId, std::uintptr_t result)
{
    (void)requestId;
    // The code arrives in a pointer-sized value. Cutting it to 32 bits and then reading it as
    // signed restores a negative error: 0xFFFFFFFF becomes -1.
    const auto code = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    // An error ends the wait in WaitForConnect; zero leaves it running until a call state brings
    // the port or ends the call.
    if (code != 0)
        m_callEnded = true;
    m_lastReply = code;
    m_replyReceived = true;
}

void ComLineMgr::OnCallState(
    std::uint32_t device, std::uintptr_t state, std::uintptr_t detail, std::uintptr_t privilege)
{
    (void)device;
    m_callState = static_cast<std::uint32_t>(state);
    m_callStateChanged = true;
    // Any nonzero privilege drops the current call first. With owner privilege the state is still
    // handled below, with another it is not.
    if (privilege != 0) {
        DropCall();
        if (privilege != LineService::kPrivilegeOwner)
            return;
    }
    switch (state) {
    case LineService::kCallStateIdle: {
        const std::string text = Message(kIdleEntry, "Line is idle");
        ForgetCommHandle();
        m_isConnected = false;
        // An idle call can be released at once. With the handle zeroed, the DropCall below has
        // nothing to hang up and skips its pauses.
        if (m_hCall) {
            LogRefusal(LineService::DeallocateCall(m_hCall), "to release an idle call");
            m_hCall = 0;
        }
        Notify(text);
        NotifyLineEnded();
        // This sets m_callEnded and so ends the wait. If the idle state arrives during a running
        // DropCall, the inner call returns at once and the outer one does the reset.
        DropCall();
        Notify(text);
        break;
    }
    case LineService::kCallStateDialTone:
        NotifyEntry(kDialToneEntry, "Dial Tone");
        break;
    case LineService::kCallStateDialing:
        NotifyEntry(kDialingEntry, "Dialing Call");
        break;
    case LineService::kCallStateRingBack:
        NotifyEntry(kRingBackEntry, "RingBack");
        break;
    case LineService::kCallStateProceeding:
        NotifyEntry(kProceedingEntry, "Call is Proceeding");
        break;
    case LineService::kCallStateBusy: {
        const std::string text = Message(kBusyEntry, "Line is busy");
        m_callEnded = true;
        Notify(text);
        DropCall();
        Notify(text);
        break;
    }
    case LineService::kCallStateSpecialInfo: {
        const std::string text
            = Message(kSpecialInfoEntry, "Special Info, probably couldn't dial number");
        // Marked as ended before the call is dropped; the text goes out after the drop, which may
        // take a while.
        m_callEnded = true;
        DropCall();
        Notify(text);
        break;
    }
    case LineService::kCallStateConnected:
        OnConnected();
        break;
    case LineService::kCallStateDisconnected:
        OnDisconnected(detail);
        break;
    default:
        break;
    }
}

// The first connected state fetches the call's data port, and that port, not m_isConnected, is
// what WaitForConnect takes as success. A repeated state only reports that the call is already
// connected and leaves the port alone.
void ComLineMgr::OnConnected()
{
    if (m_isConnected) {
        NotifyEntry(kAlreadyConnectedEntry, "Already Connected");
        return;
    }
    m_isConnected = true;
    LineService::DeviceId id;
    if (LineService::GetID(0, 0, m_hCall, LineService::kCallSelectCall, "comm/datamodem", &id) == 0)
        m_commHandle = id.port;
    NotifyEntry(kConnectedEntry, "Connected");
}

// Starts from the bad-reason text and replaces it when the table knows the mode: kDisconnectBusy
// gives entry 13, a mode without a row keeps entry 28. The notices go out before DropCall, so they
// do not wait for its pauses.
void ComLineMgr::OnDisconnected(std::uintptr_t mode)
{
    int entry = kBadReasonEntry;
    std::string_view fallback = kBadReasonText;
    for (const DisconnectEntry& row : kDisconnectMessages) {
        if (row.mode == mode) {
            entry = row.entry;
            fallback = row.text;
            break;
        }
    }
    Notify(Message(entry, fallback));
    NotifyLineEnded();
    m_callEnded = true;
    m_isConnected = false;
    DropCall();
}

// Hangs up the call if there is one, tries to release its handle and then resets the call state.
// With no call it only does the reset, so callers need not test for one. m_dropping stops a nested
// run: the call-state handlers come here too, and a message handled during the hang-up would
// otherwise start a second drop of the same call.
void ComLineMgr::DropCall()
{
    if (m_dropping)
        return;
    m_dropping = true;
    if (m_hCall) {
        // If the status cannot be read, the call counts as not idle and a hang-up is requested.
        LineService::CallStatus status;
        const bool idle = LineService::GetCallStatus(m_hCall, &status) == 0
            && status.callState == LineService::kCallStateIdle;
        if (!idle) {
            // A drop that is taken on answers with its request id, more than zero.
            const std::int32_t dropped = LineService::Drop(m_hCall, nullptr, 0);
            if (dropped < 0)
                LogRefusal(dropped, "to hang up");
        }
        // Only a call that has gone idle can be released; a handle the service no longer
        // knows is not worth waiting for.
        for (int i = 0; i < kDeallocateTries; ++i) {
            // The pause comes before each try, the first included, to give the hang-up time to
            // take effect. The number of tries is limited, so a call that does not go idle cannot
            // keep the loop running; its handle is forgotten below either way.
            platform::Pause::Milliseconds(kDeallocatePauseMs);
            const std::int32_t result = LineService::DeallocateCall(m_hCall);
            if (result == 0 || result == LineService::kErrInvalCallHandle)
                break;
        }
    }
    // Ends a WaitForConnect loop from whose notifications this was reached.
    m_callEnded = true;
    m_hCall = 0;
    ForgetCommHandle();
    m_isConnected = false;
    m_dropping = false;
}

void ComLineMgr::SetAbortFlag(const bool* flag)
{
    // Stored even without a line, for OpenLine to pass on. WaitForConnect reads through this
    // pointer, so the bool must outlive its use here; null means there is no flag to watch.
    m_abortFlag = flag;
    if (m_hLine)
        LogRefusal(LineService::SetAbortFlag(m_hLine, flag), "the cancel flag");
}

void ComLineMgr::SetHangUpDeadline(std::optional<std::int64_t> deadline)
{
    // OpenLine gives the stored value to each line it opens, so a deadline left in place also
    // applies to the next line.
    m_hangUpDeadline = deadline;
    if (m_hLine)
        LogRefusal(LineService::SetHangUpDeadline(m_hLine, deadline), "the hang-up deadline");
}

// Only passes the news to the service. The call handle, the port and the flags here stay as they
// are until DropCall or a call state clears them.
void ComLineMgr::CallDropped()
{
    if (m_hCall)
        LogRefusal(LineService::CallDropped(m_hCall), "a dropped call");
}

// The call goes first, then the line it runs on, then the service that owns the line. Each handle
// is zeroed once released, so a repeated call releases nothing twice and a later OpenLine starts
// again from Initialize.
void ComLineMgr::CloseLine()
{
    DropCall();
    if (m_hLine) {
        LogRefusal(LineService::Close(m_hLine), "to close the line");
        m_hLine = 0;
    }
    if (m_hLineApp) {
        LogRefusal(LineService::Shutdown(m_hLineApp), "to shut down");
        m_hLineApp = 0;
    }
}

// Zero gives an empty text and three known codes have their own; any other code is put in hex into
// the unknown-error text.
std::string ComLineMgr::ErrorText(std::int32_t code)
{
    switch (code) {
    case 0:
        return {};
    case LineService::kErrCallUnavail:
        return Message(kCallUnavailEntry,
            "The line is unavailable or in use.  Check Control Panels if necessary.");
    case LineService::kErrAddressBlocked:
        return Message(kAddressBlockedEntry, "The line is blocked and can't be used");
    case LineService::kErrResourceUnavail:
        return Message(kResourceUnavailEntry,
            "There is no line resource available. Check Control Panels if necessary.");
    default:
        break;
    }
    std::string text = Message(kUnknownErrorEntry, "An unknown line error has occurred %X");
    // The text may come from the script, so it is never used as a format.
    char hex[16];
    // A negative code prints as its 32-bit pattern, -1 as FFFFFFFF. That is at most eight digits
    // and the closing NUL, which fits the buffer.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
    // Only the first %X is replaced; a table text without one is returned without the code.
    const std::size_t at = text.find(kCodeField);
    if (at != std::string::npos)
        text.replace(at, kCodeField.size(), hex);
    return text;
}

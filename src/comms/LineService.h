#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class SerialPort;
}

/// A LINEERR code as the line functions return it.
[[nodiscard]] constexpr std::int32_t LineError(std::uint32_t code)
{
    return static_cast<std::int32_t>(code);
}

/// Telephone lines for the wizard: the dozen line functions of a version 1.4 telephony client,
/// served by a Hayes modem on a serial port (the device name given to Initialize, else the
/// profile key Modem/Device). Results are 0 or a positive request id on success and a LINEERR
/// code (negative) on failure. Call-state, reply and close notifications are queued and reach
/// the callback when the event loop runs: inside WaitForNotification or an event pump.
class LineService {
public:
    using AppHandle = std::uint32_t;
    using LineHandle = std::uint32_t;
    using CallHandle = std::uint32_t;
    using Callback = void (*)(std::uint32_t device, std::uint32_t message, std::uintptr_t instance,
        std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3);

    static constexpr std::int32_t kErrAllocated = LineError(0x80000001);
    static constexpr std::int32_t kErrBadDeviceId = LineError(0x80000002);
    static constexpr std::int32_t kErrCallUnavail = LineError(0x80000005);
    static constexpr std::int32_t kErrIncompatibleApiVersion = LineError(0x8000000C);
    static constexpr std::int32_t kErrInvalAddress = LineError(0x80000010);
    static constexpr std::int32_t kErrInvalAppHandle = LineError(0x80000014);
    static constexpr std::int32_t kErrInvalCallHandle = LineError(0x80000018);
    static constexpr std::int32_t kErrInvalCallSelect = LineError(0x8000001B);
    static constexpr std::int32_t kErrInvalCallState = LineError(0x8000001C);
    static constexpr std::int32_t kErrInvalDeviceClass = LineError(0x80000023);
    static constexpr std::int32_t kErrInvalLineHandle = LineError(0x8000002B);
    static constexpr std::int32_t kErrInvalMediaMode = LineError(0x8000002F);
    static constexpr std::int32_t kErrInvalPointer = LineError(0x80000035);
    /// The modem's port opened, but the modem answers nothing.
    static constexpr std::int32_t kErrNoDevice = LineError(0x80000042);
    static constexpr std::int32_t kErrOperationFailed = LineError(0x80000048);
    static constexpr std::int32_t kErrOperationUnavail = LineError(0x80000049);
    static constexpr std::int32_t kErrResourceUnavail = LineError(0x8000004B);
    static constexpr std::int32_t kErrAddressBlocked = LineError(0x80000053);

    /// Notification messages.
    static constexpr std::uint32_t kLineCallState = 2;
    static constexpr std::uint32_t kLineClose = 3;
    static constexpr std::uint32_t kLineLineDevState = 8;
    static constexpr std::uint32_t kLineReply = 12;
    static constexpr std::uint32_t kLineCreate = 19;

    /// Call states.
    static constexpr std::uint32_t kCallStateIdle = 0x1;
    static constexpr std::uint32_t kCallStateDialTone = 0x8;
    static constexpr std::uint32_t kCallStateDialing = 0x10;
    static constexpr std::uint32_t kCallStateRingBack = 0x20;
    static constexpr std::uint32_t kCallStateBusy = 0x40;
    static constexpr std::uint32_t kCallStateSpecialInfo = 0x80;
    static constexpr std::uint32_t kCallStateConnected = 0x100;
    static constexpr std::uint32_t kCallStateProceeding = 0x200;
    static constexpr std::uint32_t kCallStateDisconnected = 0x4000;

    /// Disconnect modes, the detail of a disconnected state.
    static constexpr std::uint32_t kDisconnectNormal = 0x1;
    static constexpr std::uint32_t kDisconnectUnknown = 0x2;
    static constexpr std::uint32_t kDisconnectReject = 0x4;
    static constexpr std::uint32_t kDisconnectPickup = 0x8;
    static constexpr std::uint32_t kDisconnectForwarded = 0x10;
    static constexpr std::uint32_t kDisconnectBusy = 0x20;
    static constexpr std::uint32_t kDisconnectNoAnswer = 0x40;
    static constexpr std::uint32_t kDisconnectBadAddress = 0x80;
    static constexpr std::uint32_t kDisconnectUnreachable = 0x100;
    static constexpr std::uint32_t kDisconnectCongestion = 0x200;
    static constexpr std::uint32_t kDisconnectIncompatible = 0x400;
    static constexpr std::uint32_t kDisconnectUnavail = 0x800;
    static constexpr std::uint32_t kDisconnectNoDialTone = 0x1000;
    /// The detail of a busy state.
    static constexpr std::uint32_t kBusyStation = 0x1;

    static constexpr std::uint32_t kPrivilegeNone = 0x1;
    static constexpr std::uint32_t kPrivilegeMonitor = 0x2;
    static constexpr std::uint32_t kPrivilegeOwner = 0x4;
    static constexpr std::uint32_t kMediaDataModem = 0x10;
    static constexpr std::uint32_t kBearerVoice = 0x1;
    static constexpr std::uint32_t kAddressModeAddressId = 0x1;
    static constexpr std::uint32_t kCallSelectLine = 0x1;
    static constexpr std::uint32_t kCallSelectCall = 0x4;
    /// Opens whichever line suits the call parameters.
    static constexpr std::uint32_t kLineMapper = 0xFFFFFFFF;
    static constexpr std::uint32_t kApiVersion = 0x10004;
    static constexpr std::uint32_t kLowestApiVersion = 0x10000;

    /// The profile key naming the modem's port when the caller names none. There is no default:
    /// without it there is no modem line.
    static constexpr std::string_view kDeviceSetting = "Modem/Device";
    /// The vendor's (or the profile's) silence before the hang-up's escape, in milliseconds.
    /// It must be clearly longer than the modem's own guard time (S12, 1 s by default).
    static constexpr std::string_view kEscapeGuardSetting = "Modem/EscapeGuardMs";
    static constexpr int kDefaultEscapeGuardMs = 2000;
    /// How long DTR stays down when the modem does not answer the escape or the hang-up.
    static constexpr int kDtrDropMs = 600;
    /// Longest dialable string the modem is given.
    static constexpr std::size_t kMaxDialableLength = 80;

    struct CallParams {
        std::uint32_t totalSize = 1136;
        std::uint32_t bearerMode = kBearerVoice;
        std::uint32_t minRate = 2400;
        std::uint32_t maxRate = 9600;
        std::uint32_t mediaMode = kMediaDataModem;
        std::uint32_t callParamFlags = 0;
        std::uint32_t addressMode = kAddressModeAddressId;
        std::uint32_t addressId = 0;
    };

    struct CallStatus {
        std::uint32_t totalSize = 1060;
        std::uint32_t callState = 0;
        std::uint32_t callStateMode = 0;
        std::uint32_t callPrivilege = 0;
    };

    struct TranslateOutput {
        std::string dialable;
        std::string displayable;
    };

    /// What GetID names: the line's device identifier ("tapi/line") or the connected call's
    /// port ("comm/datamodem"), shared with the service, which closes it when the line closes.
    struct DeviceId {
        std::uint32_t deviceId = 0;
        std::shared_ptr<platform::SerialPort> port;
    };

    using ExtensionId = std::array<std::uint32_t, 4>;

    /// The modem's port as configured in the profile; empty when none is.
    static std::string ConfiguredDevice();
    /// The escape's guard time, from the vendor's settings.
    [[nodiscard]] static int EscapeGuardMs();

    /// No modem configured, or none at the named path, fails as a missing telephony service:
    /// kErrOperationUnavail.
    [[nodiscard]] static std::int32_t Initialize(AppHandle* app, Callback callback,
        std::string_view appName, std::uint32_t* deviceCount, std::string_view deviceName = {});
    [[nodiscard]] static std::int32_t NegotiateAPIVersion(AppHandle app, std::uint32_t deviceId,
        std::uint32_t lowVersion, std::uint32_t highVersion, std::uint32_t* version,
        ExtensionId* extension);
    /// Opens the modem's port and checks that the modem answers.
    [[nodiscard]] static std::int32_t Open(AppHandle app, std::uint32_t deviceId, LineHandle* line,
        std::uint32_t apiVersion, std::uint32_t extVersion, std::uintptr_t callbackInstance,
        std::uint32_t privileges, std::uint32_t mediaModes, const CallParams* params);
    /// The dialable form of a number: its dialling characters without the formatting ones.
    /// Anything else in it is refused, so that a number can never carry modem commands.
    [[nodiscard]] static std::int32_t TranslateAddress(AppHandle app, std::uint32_t deviceId,
        std::uint32_t apiVersion, std::string_view address, std::uint32_t card, std::uint32_t flags,
        TranslateOutput* output);
    /// Starts dialling; a request id whose reply follows, then the call's states.
    [[nodiscard]] static std::int32_t MakeCall(LineHandle line, CallHandle* call,
        std::string_view address, std::uint32_t countryCode, const CallParams* params);
    [[nodiscard]] static std::int32_t GetID(LineHandle line, std::uint32_t addressId,
        CallHandle call, std::uint32_t select, std::string_view deviceClass, DeviceId* id);
    [[nodiscard]] static std::int32_t GetCallStatus(CallHandle call, CallStatus* status);
    /// Hangs the modem up; the call is idle when this returns.
    [[nodiscard]] static std::int32_t Drop(
        CallHandle call, const char* userUserInfo, std::uint32_t size);
    /// Only an idle call can be deallocated; its queued notifications are dropped.
    [[nodiscard]] static std::int32_t DeallocateCall(CallHandle call);
    /// Closes the line and its port; its queued notifications are dropped.
    [[nodiscard]] static std::int32_t Close(LineHandle line);
    [[nodiscard]] static std::int32_t Shutdown(AppHandle app);

    /// A flag that, raised while the modem is being hung up, cuts the hang-up short: the modem
    /// is put on hook by DTR without waiting for its answers. Not owned; null for none.
    [[nodiscard]] static std::int32_t SetAbortFlag(LineHandle line, const bool* flag);
    /// The process clock time, in milliseconds, by which a hang-up of the line stops waiting
    /// for the modem and puts it on hook by DTR; nothing for no such bound.
    [[nodiscard]] static std::int32_t SetHangUpDeadline(
        LineHandle line, std::optional<std::int64_t> deadline);
    /// The call's reader found it gone (its carrier, or the modem's NO CARRIER): it becomes
    /// idle at once, without a notification, and no hang-up is sent to a modem that has hung
    /// up already.
    [[nodiscard]] static std::int32_t CallDropped(CallHandle call);

    /// Handles queued notifications, waiting at most maxMilliseconds for one to arrive.
    static void WaitForNotification(int maxMilliseconds);
};

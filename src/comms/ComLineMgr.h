#pragma once

#include "comms/LineService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class SerialPort;
}

class TapiSerial;

/// The telephony client: places a data-modem call through the line service, follows its
/// progress through the service's notifications, and holds the connected call's port. The
/// manager opens its line with itself as the callback's instance, so each manager hears its
/// own line's notifications.
class ComLineMgr {
public:
    /// What the manager tells its device: a text for the user, or that the call or the line
    /// has ended.
    struct Notice {
        std::string text;
        bool lineEnded = false;
    };
    using NotifyFunction = void (*)(const Notice& notice, TapiSerial* device);

    /// The time WaitForConnect allows a call to connect.
    static constexpr std::int64_t kConnectLimitMs = 50'000;
    static constexpr std::int64_t kNotificationWaitMs = 100;
    static constexpr int kDeallocateTries = 100;
    static constexpr int kDeallocatePauseMs = 100;
    static constexpr std::uint32_t kDeviceIdBytes = 1024;
    static constexpr std::string_view kAppName = "Registration Line Mgr";
    static constexpr std::string_view kTable = "CMGR";

    ComLineMgr();
    virtual ~ComLineMgr();
    ComLineMgr(const ComLineMgr&) = delete;
    ComLineMgr& operator=(const ComLineMgr&) = delete;

    /// 1 when the call connected, 0 otherwise.
    [[nodiscard]] virtual int Dial(std::string_view number);
    /// Initialises the service and opens the line, as far as not yet done; error receives a
    /// failing result.
    [[nodiscard]] virtual bool OpenLine(std::int32_t* error);

    void CloseLine();
    void DropCall();
    /// The call's device found the call gone (no carrier, or the modem said so): the modem is
    /// on hook already, so dropping the call sends it nothing.
    void CallDropped();
    /// Dispatches notifications until the call connects, ends, the abort flag is raised or
    /// 50 seconds have passed; 1 when connected.
    [[nodiscard]] int WaitForConnect();
    LineService::CallParams& CallParams();
    /// The user's text for a line error; empty for 0.
    static std::string ErrorText(std::int32_t code);
    void TranslateNumber(std::string_view number, std::string* dialable, std::string* displayable);
    void OnLineMessage(std::uint32_t device, std::uint32_t message, std::uintptr_t instance,
        std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3);
    void OnCallState(std::uint32_t device, std::uintptr_t state, std::uintptr_t detail,
        std::uintptr_t privilege);
    void OnConnected();
    void OnDisconnected(std::uintptr_t mode);
    void OnReply(std::uintptr_t requestId, std::uintptr_t result);

    /// The service's callback; it passes everything on to the manager that instance names.
    static void lineCallbackFunc(std::uint32_t device, std::uint32_t message,
        std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2,
        std::uintptr_t param3);

    void SetNotificationTarget(NotifyFunction function, TapiSerial* device);
    /// The flag that ends a connect wait at once; not owned.
    void SetAbortFlag(const bool* flag);
    /// The process clock time by which hanging up stops waiting for the modem and drops DTR;
    /// nothing for no bound.
    void SetHangUpDeadline(std::optional<std::int64_t> deadline);
    /// The port named by Modem/Device when empty; a "CmDv" value otherwise.
    void SetDeviceName(std::string_view name) { m_deviceName.assign(name); }
    const std::string& DeviceName() const { return m_deviceName; }

    /// The connected call's port; null otherwise.
    const std::shared_ptr<platform::SerialPort>& CommHandle() const { return m_commHandle; }
    [[nodiscard]] bool IsConnected() const { return m_isConnected; }
    [[nodiscard]] bool CallEnded() const { return m_callEnded; }
    std::uint32_t CallState() const { return m_callState; }
    [[nodiscard]] bool CallStateChanged() const { return m_callStateChanged; }
    [[nodiscard]] std::int32_t LastReply() const { return m_lastReply; }
    [[nodiscard]] bool ReplyReceived() const { return m_replyReceived; }
    LineService::AppHandle LineApp() const { return m_hLineApp; }
    LineService::LineHandle Line() const { return m_hLine; }
    LineService::CallHandle Call() const { return m_hCall; }

private:
    void Notify(const std::string& text);
    // The port the line service opens: the given name, or else the configured one.
    std::string ModemDevice() const;
    void NotifyLineEnded();
    void NotifyEntry(int entry, std::string_view fallback);
    static std::string Message(int entry, std::string_view fallback);
    void ForgetCommHandle();

    LineService::AppHandle m_hLineApp = 0;
    LineService::LineHandle m_hLine = 0;
    LineService::CallHandle m_hCall = 0;
    std::optional<LineService::CallParams> m_callParams;
    LineService::CallStatus m_callStatus;
    std::shared_ptr<platform::SerialPort> m_commHandle;
    std::uint32_t m_callState = 0;
    bool m_callStateChanged = false;
    bool m_isConnected = false;
    std::int32_t m_lastReply = LineService::kErrOperationFailed;
    bool m_replyReceived = false;
    bool m_dropping = false;
    bool m_callEnded = false;
    const bool* m_abortFlag = nullptr;
    std::optional<std::int64_t> m_hangUpDeadline;
    std::uint32_t m_apiVersion = 0;
    std::string m_deviceName;
    // Why the last OpenLine failed, when the user can be told better than "no line".
    std::string m_openProblem;
    NotifyFunction m_notify = nullptr;
    TapiSerial* m_notifyDevice = nullptr;
};

#pragma once

#include "comms/TapiSerial.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The modem layer of the device chain: Hayes "AT" commands, the modem's answers and result
/// codes, and a reset that first finds a speed at which the modem answers.
class HayesDevice : public TapiSerial {
public:
    static constexpr int kHayesType = 'H';
    static constexpr int kOtherType = 'T';
    /// Reset's option when the remembered speed stays.
    static constexpr int kKeepBaud = -1;
    static constexpr int kResponseSize = 100;
    static constexpr int kNoMatch = -1;

    explicit HayesDevice(std::string_view name);
    /// Turns auto-answer off while the port is still open.
    ~HayesDevice() override;

    /// The modem reset; a speed index 0 to 5 replaces the remembered one.
    [[nodiscard]] int Reset(int baudIndexOption) override;
    virtual std::int16_t IsConnected() const;

    /// Sends prefix, echo and quiet commands, the command and the command end; 0, or the
    /// status of the send.
    [[nodiscard]] int SendCommand(std::string_view command);
    /// The modem's answer, or nothing when none came or the wait was cancelled.
    [[nodiscard]] std::optional<std::string> ReadResponse();
    /// The code of the first result row found inside the answer, word forms before digit forms
    /// and each from the last row; kNoMatch when none is.
    std::int16_t MatchResponse(std::string_view answer, std::string* wordForm = nullptr);
    /// Finds a speed at which the modem answers OK; 0, -1, or a send or cancel status.
    std::int16_t SyncModem();
    /// 'H' selects the prefix "AT"; anything else selects "AAT" and is kept as 'T'.
    void SetModemType(int type);

    [[nodiscard]] bool ModemOk() const { return m_modemOk; }
    [[nodiscard]] int BaudIndex() const { return m_baudIndex; }
    [[nodiscard]] int ModemType() const { return m_modemType; }
    /// Pause before and after each step of the escape sequence, in tenths.
    void SetGuardTime(int tenths) { m_guardTime = tenths; }

protected:
    /// Set once a call has connected; it stays set.
    void SetConnected() { m_connected = 1; }

private:
    // Drops to command mode from a call that may still be up.
    [[nodiscard]] int EscapeToCommandMode();
    // One probe at a speed; true when the modem answered OK.
    [[nodiscard]] bool ProbeAt(int baudIndex, bool escapeFirst, int& status);

    int m_modemType = kHayesType;
    bool m_modemOk = false;
    std::string m_prefix = "AT";
    std::string m_commandEnd = "\r";
    std::string m_quietCommand = "Q0";
    std::string m_verbalCommand = "V1";
    std::string m_echoCommand = "E0";
    std::string m_command;
    std::string m_response;
    int m_guardTime = 20;
    int m_responseIdle = 4;
    std::array<int, 5> m_baudOrder = { 4, 3, 1, 0, 2 };
    std::int32_t m_connected = 0;
    int m_syncPasses = 3;
    int m_baudIndex = 1;
};

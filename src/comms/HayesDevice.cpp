/*
 * Speaks Hayes "AT" commands over the serial layer and finds a speed at which the modem answers.
 * SendCommand frames a command, ReadResponse collects the answer and MatchResponse turns it into a
 * code; ProbeAt joins the three for one speed, and SyncModem runs ProbeAt over the speeds in
 * several passes. Reset searches twice, once before and once after the modem's own reset command.
 * The speed that last answered is remembered, so the next search starts there.
 */
#include "comms/HayesDevice.h"

#include "comms/Hayes.h"

#include <cstdint>
#include <vector>

namespace {

using hayes::kResults;
using hayes::Result;

constexpr int kSpeedIndexCount = 6;
constexpr int kResetSettleTenths = 20;
constexpr int kAfterSyncTenths = 5;
constexpr int kEscapePass = 2;
// A line that never falls quiet must not hold the reset for ever.
constexpr int kDrainLimit = 1000;

bool IsSpeedIndex(int index)
{
    return index >= 0 && index < kSpeedIndexCount;
}

} // namespace

HayesDevice::HayesDevice(std::string_view name)
    : TapiSerial(name)
{
}

HayesDevice::~HayesDevice()
{
    // A line that fails now is closed next; the log keeps that the modem may still answer.
    if (IsOpen() && SendCommand("S0=0") != 0)
        Log("Auto-answer could not be switched off");
}

std::int16_t HayesDevice::IsConnected() const
{
    return static_cast<std::int16_t>(m_connected);
}

void HayesDevice::SetModemType(int type)
{
    if (type == kHayesType) {
        m_modemType = kHayesType;
        m_prefix = "AT";
    } else {
        m_modemType = kOtherType;
        m_prefix = "AAT";
    }
}

int HayesDevice::SendCommand(std::string_view command)
{
    // Echo off and result codes on are repeated in every command, so a modem that has lost its
    // settings still answers as expected: "Z" goes out as "ATE0Q0Z" and a carriage return.
    m_command = m_prefix + m_echoCommand + m_quietCommand + std::string(command) + m_commandEnd;
    return Send(m_command.data(), static_cast<int>(m_command.size()));
}

std::optional<std::string> HayesDevice::ReadResponse()
{
    std::uint8_t buffer[kResponseSize + 1] = {};
    const int got = ReadStream(buffer, kResponseSize, m_responseIdle);
    if (got == kCancelled) {
        m_cancelled = true;
        return std::nullopt;
    }
    // Silence and a failed read look the same to the caller; only a cancel is remembered, for
    // SyncModem to stop on.
    if (got <= 0)
        return std::nullopt;
    m_response.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    return m_response;
}

std::int16_t HayesDevice::MatchResponse(std::string_view answer, std::string* wordForm)
{
    Log("Checking ... " + std::string(answer));
    const Result* hit = nullptr;
    // Going backwards matters for CONNECT: a plain "CONNECT" line meets its own row (code 1)
    // before the bare word (99), while "CONNECT 9600" has no row of its own and falls through to
    // 99.
    for (auto row = std::rbegin(kResults); !hit && row != std::rend(kResults); ++row) {
        if (answer.find(row->wordForm) != std::string_view::npos)
            hit = &*row;
    }
    for (auto row = std::rbegin(kResults); !hit && row != std::rend(kResults); ++row) {
        if (answer.find(row->digitForm) != std::string_view::npos)
            hit = &*row;
    }
    if (!hit) {
        if (wordForm)
            wordForm->clear();
        return kNoMatch;
    }
    if (wordForm)
        wordForm->assign(hit->wordForm);
    Log("Matched Command " + std::string(hit->wordForm));
    return hit->code;
}

// The escape counts only with silence around it, hence a pause on both sides of each send. At the
// default guard time of 20 tenths the five pauses ask for 10 seconds in all. Answers are not read
// here; ProbeAt drains them before its own command.
int HayesDevice::EscapeToCommandMode()
{
    const std::string_view escape = hayes::kEscape;
    const std::string_view attention = "AT\r";
    DelayTenths(m_guardTime);
    if (int status = Send(escape.data(), static_cast<int>(escape.size())); status != 0)
        return status;
    DelayTenths(m_guardTime);
    if (int status = Send(attention.data(), static_cast<int>(attention.size())); status != 0)
        return status;
    DelayTenths(m_guardTime);
    if (int status = SendCommand("H0"); status != 0)
        return status;
    DelayTenths(m_guardTime);
    if (int status = Send(escape.data(), static_cast<int>(escape.size())); status != 0)
        return status;
    DelayTenths(m_guardTime);
    return 0;
}

// False with a status of 0 means that this speed brought no OK and the next may be tried; false
// with another status means that the line itself failed, which ends the search.
bool HayesDevice::ProbeAt(int baudIndex, bool escapeFirst, int& status)
{
    status = SetBaud(baudIndex);
    if (status != 0)
        return false;
    if (escapeFirst) {
        status = EscapeToCommandMode();
        if (status != 0)
            return false;
    }
    status = Drain(30, kDrainLimit);
    if (status != 0)
        return false;
    status = SendCommand("E0");
    if (status != 0)
        return false;
    const std::optional<std::string> answer = ReadResponse();
    if (!answer || MatchResponse(*answer) != 0)
        return false;
    m_modemOk = true;
    m_baudIndex = baudIndex;
    return true;
}

std::int16_t HayesDevice::SyncModem()
{
    m_cancelled = false;
    m_modemOk = false;
    const int remembered = IsSpeedIndex(m_baudIndex) ? m_baudIndex : -1;
    SetModemType(m_modemType);
    for (int pass = 0; pass < m_syncPasses; ++pass) {
        // With speed 1 remembered, the first and third passes try 1, 4, 3, 1, 0, 2 and the second
        // tries 4, 3, 1, 0, 2. Escaping waits for the last pass because its pauses make each probe
        // slow.
        std::vector<int> attempts;
        // The first pass and the escaping pass try the speed that answered last time first.
        if (remembered >= 0 && (pass == 0 || pass == kEscapePass))
            attempts.push_back(remembered);
        attempts.insert(attempts.end(), m_baudOrder.begin(), m_baudOrder.end());
        for (int speed : attempts) {
            if (m_cancelled)
                return kCancelled;
            int status = 0;
            if (ProbeAt(speed, pass == kEscapePass, status))
                break;
            if (status != 0)
                return static_cast<std::int16_t>(status);
        }
        if (m_modemOk)
            return 0;
    }
    return -1;
}

int HayesDevice::Reset(int baudIndexOption)
{
    if (const int status = TapiSerial::Reset(kKeepBaud); status != 0)
        return status;
    ShowLineMessage("Resetting Modem");
    DelayTenths(kResetSettleTenths);
    if (const int status = Drain(100, kDrainLimit); status != 0)
        return status;
    // The result is not looked at: the reset command goes out either way, and the second search
    // decides what Reset returns.
    SyncModem();
    DelayTenths(kAfterSyncTenths);
    if (const int status = Drain(20, kDrainLimit); status != 0)
        return status;
    if (const int status = SendCommand("Z"); status != 0)
        return status;
    // Set after the first search, which may have stored another speed, so that the second search
    // starts with the caller's choice. kKeepBaud is outside the range and changes nothing.
    if (IsSpeedIndex(baudIndexOption))
        m_baudIndex = baudIndexOption;
    const std::int16_t result = SyncModem();
    if (result == 0)
        ShowLineMessage("OK after reset");
    return result;
}

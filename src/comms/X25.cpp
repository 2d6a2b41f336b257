#include "comms/X25.h"

#include "comms/CommDevice.h"
#include "comms/HayesDevice.h"
#include "platform/VendorSettings.h"
#include "script/NimStringTable.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The logon script: one item a line, counted from 1.
constexpr int kScript = 803;
constexpr std::int16_t kNuiCommandLine = 1;
constexpr std::int16_t kNetworkUserLine = 2;
constexpr std::int16_t kPasswordLine = 3;
constexpr std::int16_t kProfileLine = 4;
constexpr std::int16_t kFirstParameterLine = 5;
constexpr std::int16_t kSecondParameterLine = 6;
constexpr std::int16_t kServerAddressLine = 9;
constexpr std::int16_t kWakeUpLine = 10;
constexpr std::int16_t kBannerLine = 15;
constexpr std::int16_t kPasswordPromptLine = 16;
constexpr std::int16_t kConnectedLine = 17;
constexpr std::int16_t kActiveLine = 18;

constexpr char kCarriageReturn = 13;
constexpr char kSpace = 32;

// Limits in hundredths of a second; the settle empties the line once the text has come.
constexpr int kAnswerLimit = 300;
constexpr int kCallLimit = 1200;
constexpr int kSettle = 10;
constexpr int kDiscardInterval = 1;
constexpr int kDiscardLimit = 100;

// Lines of the script whose values belong to the vendor: a setting of that name, when there is
// one, stands in for the stored line. The identity and its password are secrets however they
// are stored.
struct VendorLine {
    std::int16_t line;
    std::string_view key;
    bool secret;
};

constexpr VendorLine kVendorLines[] = {
    { kNetworkUserLine, "X25/NetworkUser", true },
    { kPasswordLine, "X25/Password", true },
    { kServerAddressLine, "X25/ServerAddress", false },
};

const VendorLine* FindVendorLine(std::int16_t line)
{
    for (const VendorLine& vendor : kVendorLines) {
        if (vendor.line == line)
            return &vendor;
    }
    return nullptr;
}

// A send that was cancelled or lost the line ends the logon: what follows would go nowhere,
// or to a network the user has just left.
bool SendLine(CommDevice& device, std::int16_t line, char terminator, bool descramble = false)
{
    const VendorLine* vendor = FindVendorLine(line);
    std::string text = vendor && platform::VendorSettings::Contains(vendor->key)
        ? platform::VendorSettings::Read(vendor->key)
        : GetCStringInd(kScript, line);
    const bool secret = descramble || (vendor && vendor->secret);
    const int status
        = device.SendStoredLine(std::move(text), kScript, line, terminator, descramble, secret);
    return status == 0 && !device.IsCancelled();
}

// The PAD may echo the secrets until the logon is over; they stay masked in the dump till then.
class SecretsGuard {
public:
    explicit SecretsGuard(CommDevice& device)
        : m_device(device)
    {
    }
    ~SecretsGuard() { m_device.ForgetSecrets(); }
    SecretsGuard(const SecretsGuard&) = delete;
    SecretsGuard& operator=(const SecretsGuard&) = delete;

private:
    CommDevice& m_device;
};

bool AwaitLine(CommDevice& device, std::int16_t line, int limit)
{
    return device.WaitForString(GetCStringInd(kScript, line), limit, kSettle) == 0;
}

} // namespace

X25::X25(CommDevice* device)
    : m_device(device)
{
}

void X25::Clear()
{
    m_device = nullptr;
}

X25::~X25() = default;

int X25::Logon()
{
    if (!m_device)
        return 0;
    CommDevice& device = *m_device;
    device.Log("Starting X25 logon");
    // Only a modem knows whether its call is up; on any other line there is no call to log on
    // over.
    const auto* modem = dynamic_cast<const HayesDevice*>(m_device);
    if (!modem || modem->IsConnected() == 0)
        return 0;
    device.Log("Modem ConnectStat is true");
    const SecretsGuard secrets(device);
    device.ShowTrace("Connected - Starting X25 Login");

    if (!SendLine(device, kWakeUpLine, kCarriageReturn))
        return kLogonFailed;
    device.Log("Dots are sent");
    if (!device.Idle(20))
        return kLogonFailed;
    if (!AwaitLine(device, kBannerLine, kAnswerLimit))
        return kLogonFailed;
    device.Log("Waiting for response");
    device.ShowTrace("Got Net Logon String");
    if (!device.Idle(20))
        return kLogonFailed;

    if (!SendLine(device, kNuiCommandLine, kSpace)
        || !SendLine(device, kNetworkUserLine, kCarriageReturn, true))
        return kLogonFailed;
    device.ShowTrace("Sending NUI's");
    if (!device.Idle(10))
        return kLogonFailed;
    if (!AwaitLine(device, kPasswordPromptLine, kAnswerLimit))
        return kLogonFailed;
    if (!SendLine(device, kPasswordLine, kCarriageReturn, true))
        return kLogonFailed;
    if (!AwaitLine(device, kActiveLine, kAnswerLimit))
        return kLogonFailed;

    // The PAD's answers to its parameters say nothing the logon needs: they are thrown away.
    for (const std::int16_t line : { kProfileLine, kFirstParameterLine, kSecondParameterLine }) {
        if (!SendLine(device, line, kCarriageReturn))
            return kLogonFailed;
        if (!device.Idle(5))
            return kLogonFailed;
        if (device.Drain(kDiscardInterval, kDiscardLimit) != 0)
            return kLogonFailed;
    }

    if (!SendLine(device, kServerAddressLine, kCarriageReturn))
        return kLogonFailed;
    device.ShowTrace("Waiting for Final X25 Connected Msg");
    if (!device.Idle(10))
        return kLogonFailed;
    if (!AwaitLine(device, kConnectedLine, kCallLimit))
        return kLogonFailed;
    device.ShowTrace("X25 Connected");
    return 0;
}

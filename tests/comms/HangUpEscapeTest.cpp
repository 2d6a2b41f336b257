#include "comms/LineService.h"

#include "peers/PeerProcess.h"
#include "peers/ScaledTime.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/SystemSerialPort.h"
#include "support/TempEnv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using platform::SerialPort;

// The simulated modem keeps the default guard time of a Hayes modem (S12, one second) and runs
// in real time here, so the guards are measured as a modem would measure them.
peers::PeerProcess MakeModem()
{
    return peers::PeerProcess({ "--modem", "--no-server", "--dial-delay", "100" });
}

bool Send(SerialPort& port, std::string_view text)
{
    return port.Write(
        reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), 1000);
}

bool AwaitText(SerialPort& port, std::string_view text, std::chrono::milliseconds limit)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::uint8_t buffer[64];
        static_cast<void>(port.WaitReadable(20)); // the read below tells what came
        const int n = port.Read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::max(n, 0)));
    }
    return true;
}

// The escape as written on the line, after some data: a guard of silence, "+++", a guard,
// then the hang-up command. A loaded machine only lengthens the real pauses, so the guard
// that must not be heard is well short of S12; HayesModemGuardTest counts the margin exactly.
TEST(HangUpEscapeTest, TheSimulatedModemWantsAGuardClearlyLongerThanItsOwn)
{
    struct Case {
        const char* name;
        int guardMs;
        bool heard;
    };
    const Case cases[] = {
        { "a guard well short of S12 is not heard", 400, false },
        { "the program's guard is", LineService::kDefaultEscapeGuardMs, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peers::PeerProcess modem = MakeModem();
        ASSERT_TRUE(modem.Start());
        platform::SystemSerialPort port;
        ASSERT_TRUE(port.Open(modem.SlavePath()));
        ASSERT_TRUE(Send(port, "ATD5550001\r"));
        ASSERT_TRUE(AwaitText(port, "CONNECT", std::chrono::seconds(30)));
        ASSERT_TRUE(Send(port, "data"));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.guardMs));
        ASSERT_TRUE(Send(port, "+++"));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.guardMs));
        ASSERT_TRUE(Send(port, "ATH0\r"));
        EXPECT_EQ(AwaitText(port, "OK", std::chrono::seconds(2)), c.heard);
        port.Close();
        modem.Stop();
        EXPECT_EQ(modem.Count("modem escape"), c.heard ? 1 : 0);
        EXPECT_EQ(modem.Count("modem on-hook"), c.heard ? 1 : 0);
        // Not heard, the escape and the command went down the line to the far end.
        EXPECT_EQ(modem.Count("2b2b2b415448300d"), c.heard ? 0 : 1);
    }
}

void Ignore(
    std::uint32_t, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
}

// The line service's own hang-up of a connected call, with the guard the vendor set.
TEST(HangUpEscapeTest, TheLineServiceHangsUpWithTheVendorsGuard)
{
    struct Case {
        const char* name;
        const char* setting;
        bool heard;
    };
    const Case cases[] = {
        { "the default guard", nullptr, true },
        { "a vendor's guard well short of S12", "400", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempEnv env;
        if (c.setting) {
            EXPECT_TRUE(
                platform::Profile::WriteString(LineService::kEscapeGuardSetting, c.setting));
        }
        peers::PeerProcess modem = MakeModem();
        ASSERT_TRUE(modem.Start());
        EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, modem.SlavePath()));

        LineService::AppHandle app = 0;
        std::uint32_t devices = 0;
        ASSERT_EQ(LineService::Initialize(&app, &Ignore, "test", &devices), 0);
        LineService::LineHandle line = 0;
        ASSERT_EQ(LineService::Open(app, LineService::kLineMapper, &line, LineService::kApiVersion,
                      0, 0, LineService::kPrivilegeNone, LineService::kMediaDataModem, nullptr),
            0);
        LineService::CallHandle call = 0;
        ASSERT_GT(LineService::MakeCall(line, &call, "5550001", 0, nullptr), 0);
        LineService::CallStatus status;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            LineService::WaitForNotification(20);
            ASSERT_EQ(LineService::GetCallStatus(call, &status), 0);
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no CONNECT";
        } while (status.callState != LineService::kCallStateConnected);
        LineService::DeviceId id;
        ASSERT_EQ(
            LineService::GetID(line, 0, call, LineService::kCallSelectCall, "comm/datamodem", &id),
            0);
        // The exchange's last bytes, just before the hang-up.
        ASSERT_TRUE(Send(*id.port, "data"));

        EXPECT_GT(LineService::Drop(call, nullptr, 0), 0);
        EXPECT_EQ(LineService::Shutdown(app), 0);
        modem.Stop();
        EXPECT_EQ(modem.Count("modem on-hook"), c.heard ? 1 : 0);
        // Unheard, the escape is data; the hang-up command never follows it.
        EXPECT_EQ(modem.Count("2b2b2b"), c.heard ? 0 : 1);
        EXPECT_EQ(modem.Count("415448300d"), 0);
    }
}

} // namespace

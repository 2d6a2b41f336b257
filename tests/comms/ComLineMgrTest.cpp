/*
 * Places calls through a device and its line manager and checks what the user, the log and the
 * modem get to see. Most tests give a scripted modem its reply for a number, dial, and then
 * compare the status lines, message boxes and received bytes; one runs a peer process as the modem
 * instead. The table of call states skips the modem and hands messages straight to the manager,
 * collecting its notices in a shared list. The modem setting has to be written before a device
 * dials, and the displayers outlive each device, so loops empty them before every case.
 */
#include "comms/ComLineMgr.h"

#include "comms/LineService.h"
#include "comms/RecordingDisplayer.h"
#include "comms/ScriptedModem.h"
#include "comms/ScriptedModemFixture.h"
#include "comms/TapiHayes.h"
#include "peers/PeerProcess.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/SerialPort.h"
#include "platform/Service.h"
#include "platform/SystemSerialPort.h"
#include "record/FieldTag.h"
#include "script/NimStringTable.h"
#include "support/MemoryLine.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using commstest::RecordingDisplayer;
using commstest::ScriptedModem;

using testing::ElementsAre;
using testing::HasSubstr;
using namespace std::chrono_literals;

// The general sentence for the status line when the modem's port is unusable; the particular
// reason goes into a message box.
constexpr const char* kNoLine
    = "There is no line available. Make sure it is not in use or check modem settings";
// Marks a notice that has lineEnded set, so that texts and line ends can be compared in order
// within one list.
constexpr const char* kEnded = "<ended>";

// RecordNotice is handed over as a plain function pointer and cannot reach the fixture, so the
// list is static. It outlives each test and has to be cleared before use.
std::vector<std::string>& Notices()
{
    static std::vector<std::string> notices;
    return notices;
}

// The second argument is ignored, which is why the tests can register this with a null target.
void RecordNotice(const ComLineMgr::Notice& notice, TapiSerial*)
{
    Notices().push_back(notice.lineEnded ? std::string(kEnded) : notice.text);
}

// Matches whole lines only: a longer line that merely contains the text does not count.
long Count(const std::vector<std::string>& lines, const std::string& text)
{
    return std::count(lines.begin(), lines.end(), text);
}

// Extends the scripted modem fixture, from which m_modem, m_status, m_log, m_pauses and MakeDevice
// come.
class ComLineMgrTest : public commstest::ScriptedModemTest {
protected:
    // Only the connect-limit test sets this clock; the limits on real time in the other tests are
    // measured with steady_clock.
    testsupport::HeldClock m_clock;

    void SetUp() override
    {
        ScriptedModemTest::SetUp();
        Notices().clear();
    }
    void TearDown() override { ScriptedModemTest::TearDown(); }
};

// Each final reply must end the dial by itself. Busy differs from the rest: its message comes
// twice and the device is not cancelled. The others arrive as a disconnect with a reason, so NO
// CARRIER shows "Disconnected: Unavail", cancels the device and logs "Tapi Closed by itself" once.
TEST_F(ComLineMgrTest, AFailedDialShowsItsMessagesAndEndsAtOnce)
{
    struct Case {
        const char* reply;
        std::vector<std::string> status;
        // True where the reply also ends the line, which shows as a cancelled device and one extra
        // log line.
        bool lineEnded;
    };
    const Case cases[] = {
        { "BUSY", { "Dialing Call", "Line is busy", "Line is busy" }, false },
        { "NO ANSWER", { "Dialing Call", "Disconnected: No Answer" }, true },
        { "NO DIALTONE", { "Dialing Call", "Disconnected: No Dial Tone" }, true },
        { "NO CARRIER", { "Dialing Call", "Disconnected: Unavail" }, true },
        { "ERROR", { "Dialing Call", "Disconnected: Unknown reason" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        m_status.bytes.clear();
        m_log.bytes.clear();
        // The modem's outcomes are keyed by bare digits, while the device is given "555-0002"; the
        // hyphen is gone by the time the number reaches the modem.
        m_modem.SetOutcome("5550002", { c.reply, {} });
        auto device = MakeDevice();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(device->DialNumber("555-0002"));
        // Well below the connect limit, so it was the reply that ended the wait and not the time
        // running out.
        EXPECT_LT(Elapsed(start), 5'000);
        EXPECT_EQ(m_status.Lines(), c.status);
        EXPECT_EQ(device->LastLineMessage(), c.status.back());
        EXPECT_EQ(device->IsCancelled(), c.lineEnded);
        EXPECT_EQ(Count(m_log.Lines(), "Tapi Closed by itself"), c.lineEnded ? 1 : 0);
        EXPECT_EQ(Count(m_log.Lines(), "Tapi did not connect to number"), 1);
        EXPECT_EQ(device->IsConnected(), 0);
        EXPECT_FALSE(device->IsOpen());
    }
    // A call that fails on a working modem is told on the status line only; boxes are for a modem
    // that cannot be used.
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());
}

// Follows one call from dialling through the handover of the port, traffic both ways and a
// repeated connect report to the hang-up.
TEST_F(ComLineMgrTest, AConnectedCallHandsItsPortToTheDevice)
{
    // The second string is what the far end sends once connected; it has to survive the handover
    // from the line manager to the device.
    m_modem.SetOutcome("5550001", { "CONNECT 2400", "pong" });
    auto device = MakeDevice();
    ASSERT_TRUE(device->DialNumber("555-0001"));
    EXPECT_EQ(device->IsConnected(), 1);
    EXPECT_TRUE(device->IsOpen());
    EXPECT_EQ(device->DialString(), "555-0001");
    EXPECT_THAT(m_status.Lines(), ElementsAre("Dialing Call", "Connected"));
    // Each of these steps must be logged exactly once, so the connection is taken over a single
    // time.
    const std::vector<std::string> log = m_log.Lines();
    for (const char* line : { "About to call number 555-0001", "About to open device",
             "Back from OpenX", "Unit is valid" })
        EXPECT_EQ(Count(log, line), 1) << line;
    EXPECT_TRUE(m_modem.WaitForReceived("ATD5550001\r", 1s));

    std::uint8_t buffer[8] = {};
    EXPECT_EQ(device->ComInMin(buffer, 4, 10), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "pong");
    EXPECT_EQ(device->Send("ping", 4), 0);
    // The carriage return is the one that ended the dial command: nothing else may go out between
    // dialling and the first data.
    EXPECT_TRUE(m_modem.WaitForReceived("\rping", 1s));

    // A second report of the connection changes nothing but the status line.
    ComLineMgr& manager = device->LineManager();
    // Kept to show that the second report leaves the same port in place, and to ask after the
    // hang-up whether that port was closed.
    const auto port = manager.CommHandle();
    // The callback is static, so the manager's address travels as the instance value and tells it
    // which manager the message is for.
    ComLineMgr::lineCallbackFunc(manager.Call(), LineService::kLineCallState,
        reinterpret_cast<std::uintptr_t>(&manager), LineService::kCallStateConnected, 0, 0);
    EXPECT_EQ(m_status.Lines().back(), "Already Connected");
    EXPECT_EQ(manager.CommHandle(), port);
    EXPECT_EQ(device->PortHandle(), port);

    device->HangUp();
    // The escape and the on-hook command directly follow the last data sent, in this order: the
    // modem takes ATH0 as a command only after "+++" has brought it out of data mode.
    EXPECT_NE(m_modem.Received().find("ping+++ATH0\r"), std::string::npos);
    EXPECT_FALSE(device->IsOpen());
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(manager.LineApp(), 0u);
    EXPECT_EQ(device->IsConnected(), 1) << "stays set for the device's life";
}

// While this lives, the ports opened are the system's but cannot be set up.
class PortsThatCannotBeSetUp final : public platform::SerialPorts {
public:
    // Called for each port wanted while this object is the registered service, so every port made
    // then is the crippled kind below.
    std::shared_ptr<platform::SerialPort> Make() override { return std::make_shared<Port>(); }

private:
    class Port final : public platform::SystemSerialPort {
    public:
        // Opening still works as in the base class. Only the reading of the line settings fails,
        // which is the first thing needed to change them.
        std::optional<LineSettings> Settings() const override { return std::nullopt; }
    };
    // Registers this object for as long as it lives. It must therefore be created before the
    // device dials.
    platform::ScopedService<platform::SerialPorts> m_use { *this };
};

// The modem says CONNECT, yet the call counts as failed because the port cannot be configured for
// the device. DialNumber then returns false, Open returns 0, and "Unit is valid" is never logged.
TEST_F(ComLineMgrTest, AConnectedCallOnAPortThatCannotBeSetUpIsAFailedCall)
{
    m_modem.SetOutcome("5550001", { "CONNECT", {} });
    PortsThatCannotBeSetUp ports;
    auto device = MakeDevice();
    EXPECT_FALSE(device->DialNumber("5550001"));
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(Count(m_log.Lines(), "Unit is valid"), 0);

    // Open goes by the stored dial string, so the same failure is checked through the second way
    // of starting a call.
    device->SetDialString("5550001");
    EXPECT_EQ(device->Open(), 0);
    EXPECT_FALSE(device->IsOpen());
}

// Two managers live in one process. Messages must be routed by the instance given with the call,
// not to whichever manager was made last.
TEST_F(ComLineMgrTest, EachManagerHearsItsOwnLine)
{
    m_modem.SetOutcome("5550001", { "CONNECT", {} });
    auto calling = MakeDevice();
    // A manager made later must not take the notifications of the earlier one's call.
    auto later = MakeDevice();
    ASSERT_TRUE(calling->DialNumber("5550001"));
    EXPECT_TRUE(calling->IsOpen());
    // Zero means no call: the later manager was not touched by the earlier one's connection.
    EXPECT_EQ(later->LineManager().Call(), 0u);
    calling->HangUp();
}

// The same kinds of outcome with a modem in another process, reached through a pseudo-terminal.
// The peer's own log then confirms what it was asked to do.
TEST_F(ComLineMgrTest, CallsThroughTheSimulatedLine)
{
    struct Case {
        // Used twice: in the peer's --dial argument, as in "5550001=BUSY", and in the log line
        // expected from it, "dial 5550001 BUSY".
        const char* outcome;
        bool connects;
        std::vector<std::string> status;
    };
    const Case cases[] = {
        { "BUSY", false, { "Dialing Call", "Line is busy", "Line is busy" } },
        { "NOANSWER", false, { "Dialing Call", "Disconnected: No Answer" } },
        { "CONNECT", true, { "Dialing Call", "Connected" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        m_status.bytes.clear();
        peers::PeerProcess peer({ "--modem", "--dial", QString("5550001=%1").arg(c.outcome),
            "--dial-delay", "100", "--start-delay", "100", "--guard", "5" });
        ASSERT_TRUE(peer.Start());
        // Each peer has its own slave path, known only once it has started, so the setting is
        // rewritten for every case before the device is made.
        EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()));
        auto device = MakeDevice();
        EXPECT_EQ(device->DialNumber("555-0001"), c.connects);
        EXPECT_EQ(m_status.Lines(), c.status);
        if (c.connects) {
            // The server's start packet is the first thing on the handed-over line.
            std::uint8_t frame[2] = {};
            // The peer sends its packet only after a start delay. With pauses scaled down, the
            // fifty polls could run out before it arrives, so they are given their full length
            // here.
            m_pauses.SetFactor(1.0);
            EXPECT_EQ(device->ComInMin(frame, 2, 50), 2);
            EXPECT_EQ(frame[0], 0x01);
            EXPECT_EQ(frame[1], 0x00);
            // The escape's guards stay far above the modem's 5 ms, so a peer that is slow to
            // read under a loaded machine still hears "+++" alone.
            m_pauses.SetFactor(0.25);
        }
        // The hang-up comes before the pauses are shortened again, because its guard times are
        // scaled by the same factor, and before the peer stops, because the peer has to log it.
        device->HangUp();
        m_pauses.SetFactor(0.01);
        peer.Stop();
        EXPECT_EQ(peer.Count(std::string("dial 5550001 ") + c.outcome), 1);
        // Only a connected call is put on-hook; after a busy or unanswered dial the peer sees no
        // such command.
        EXPECT_EQ(peer.Count("modem on-hook"), c.connects ? 1 : 0);
    }
}

// Open reports 1 or 0 where DialNumber reports a bool. The dial string outlives the hang-up, so
// the second Open dials the same number again and meets the new busy outcome.
TEST_F(ComLineMgrTest, OpenDialsTheDialString)
{
    m_modem.SetOutcome("5550001", { "CONNECT", {} });
    auto device = MakeDevice();
    device->SetDialString("5550001");
    EXPECT_EQ(device->Open(), 1);
    EXPECT_TRUE(device->IsOpen());
    device->HangUp();

    m_modem.SetOutcome("5550001", { "BUSY", {} });
    EXPECT_EQ(device->Open(), 0);
    EXPECT_FALSE(device->IsOpen());
}

// Each case sends one call-state message to a fresh manager and compares the notices in order, the
// stored state and whether the call counts as ended.
TEST_F(ComLineMgrTest, EveryCallStateHasItsMessages)
{
    struct Case {
        const char* name;
        std::uint32_t state;
        // For a disconnect this is the reason, one bit each: 0x40 gives "Disconnected: No Answer".
        std::uint32_t detail;
        // Owner or monitor privilege ends the call whatever the state is. Owner still passes on
        // the state's message; monitor passes on nothing.
        std::uint32_t privilege;
        std::vector<std::string> notices;
        bool callEnded;
    };
    // A disconnect gives its text first and the end of the line second. Idle puts the end between
    // two equal texts, while busy and special information end the call without a line-ended
    // notice. A reason with no wording, such as 0x8000, still ends the line with a general text;
    // an unknown state, 0x400 here, is stored but tells nothing and ends nothing.
    const std::vector<Case> cases = {
        { "dial tone", LineService::kCallStateDialTone, 0, 0, { "Dial Tone" }, false },
        { "dialling", LineService::kCallStateDialing, 0, 0, { "Dialing Call" }, false },
        { "ring-back", LineService::kCallStateRingBack, 0, 0, { "RingBack" }, false },
        { "proceeding", LineService::kCallStateProceeding, 0, 0, { "Call is Proceeding" }, false },
        { "special information", LineService::kCallStateSpecialInfo, 0, 0,
            { "Special Info, probably couldn't dial number" }, true },
        { "busy, told twice", LineService::kCallStateBusy, 1, 0, { "Line is busy", "Line is busy" },
            true },
        { "idle, told twice around the end", LineService::kCallStateIdle, 0, 0,
            { "Line is idle", kEnded, "Line is idle" }, true },
        { "normal", LineService::kCallStateDisconnected, 0x1, 0,
            { "Remote Party Disconnected", kEnded }, true },
        { "unknown", LineService::kCallStateDisconnected, 0x2, 0,
            { "Disconnected: Unknown reason", kEnded }, true },
        { "reject", LineService::kCallStateDisconnected, 0x4, 0,
            { "Remote Party rejected call", kEnded }, true },
        { "pickup", LineService::kCallStateDisconnected, 0x8, 0,
            { "Disconnected: Local phone picked up", kEnded }, true },
        { "forwarded", LineService::kCallStateDisconnected, 0x10, 0,
            { "Disconnected: Forwarded", kEnded }, true },
        { "busy mode", LineService::kCallStateDisconnected, 0x20, 0,
            { "Disconnected: Busy", kEnded }, true },
        { "no answer", LineService::kCallStateDisconnected, 0x40, 0,
            { "Disconnected: No Answer", kEnded }, true },
        { "bad address", LineService::kCallStateDisconnected, 0x80, 0,
            { "Disconnected: Bad Address", kEnded }, true },
        { "unreachable", LineService::kCallStateDisconnected, 0x100, 0,
            { "Disconnected: Unreachable", kEnded }, true },
        { "congestion", LineService::kCallStateDisconnected, 0x200, 0,
            { "Disconnected: Congestion", kEnded }, true },
        { "incompatible", LineService::kCallStateDisconnected, 0x400, 0,
            { "Disconnected: Incompatible", kEnded }, true },
        { "unavailable", LineService::kCallStateDisconnected, 0x800, 0,
            { "Disconnected: Unavail", kEnded }, true },
        { "no dial tone", LineService::kCallStateDisconnected, 0x1000, 0,
            { "Disconnected: No Dial Tone", kEnded }, true },
        { "an unlisted reason", LineService::kCallStateDisconnected, 0x8000, 0,
            { "Disconnected: LINECALLSTATE; Bad Reason", kEnded }, true },
        { "connected", LineService::kCallStateConnected, 0, 0, { "Connected" }, false },
        { "an unknown state", 0x400, 0, 0, {}, false },
        { "owner privilege: dropped, then told", LineService::kCallStateDialing, 0,
            LineService::kPrivilegeOwner, { "Dialing Call" }, true },
        { "monitor privilege: dropped, nothing told", LineService::kCallStateConnected, 0,
            LineService::kPrivilegeMonitor, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notices().clear();
        // A new manager for every case, since the state and the ended flag of the last one would
        // otherwise carry over.
        ComLineMgr manager;
        manager.SetNotificationTarget(&RecordNotice, nullptr);
        // The device and instance arguments are zero because the message goes straight to the
        // manager and needs no routing.
        manager.OnLineMessage(0, LineService::kLineCallState, 0, c.state, c.detail, c.privilege);
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_EQ(manager.CallState(), c.state);
        EXPECT_TRUE(manager.CallStateChanged());
        EXPECT_EQ(manager.CallEnded(), c.callEnded);
    }

    Notices().clear();
    // One manager takes the remaining kinds of message in turn. Closing the line gives two
    // notices; the device-state and create messages add none.
    ComLineMgr manager;
    manager.SetNotificationTarget(&RecordNotice, nullptr);
    manager.OnLineMessage(0, LineService::kLineClose, 0, 0, 0, 0);
    manager.OnLineMessage(0, LineService::kLineLineDevState, 0, 0, 0, 0);
    manager.OnLineMessage(0, LineService::kLineCreate, 0, 0, 0, 0);
    EXPECT_THAT(Notices(), ElementsAre("Line was closed", kEnded));
    // The first value is the request's number and the second its result. A result of 0 is success:
    // the reply is noted and the call is not ended.
    manager.OnLineMessage(0, LineService::kLineReply, 0, 7, 0, 0);
    EXPECT_EQ(manager.LastReply(), 0);
    EXPECT_TRUE(manager.ReplyReceived());
    EXPECT_FALSE(manager.CallEnded());
    // Error codes are negative 32-bit numbers but message values are unsigned, hence the cast;
    // LastReply gives the signed code back. A failed reply ends the call.
    manager.OnLineMessage(0, LineService::kLineReply, 0, 8,
        static_cast<std::uint32_t>(LineService::kErrOperationFailed), 0);
    EXPECT_EQ(manager.LastReply(), LineService::kErrOperationFailed);
    EXPECT_TRUE(manager.CallEnded());
}

// A disconnect can arrive at any moment of the connect wait, and a reason without its own wording
// must end that wait like a known one.
TEST_F(ComLineMgrTest, AnUnlistedDisconnectReasonEndsTheWaitWithItsMessage)
{
    // With an empty reply the modem stays silent after the dial command, so only the injected
    // message can end the wait early.
    m_modem.SetOutcome("5550003", { "", {} });
    auto device = MakeDevice();
    // The timer fires from inside DialNumber, whose wait processes Qt events. The call handle is
    // read at that moment because no call exists before dialling starts.
    QTimer::singleShot(200, [&device] {
        ComLineMgr& manager = device->LineManager();
        ComLineMgr::lineCallbackFunc(manager.Call(), LineService::kLineCallState,
            reinterpret_cast<std::uintptr_t>(&manager), LineService::kCallStateDisconnected, 0x8000,
            0);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->DialNumber("5550003"));
    // Far more than the 200 ms until the timer fires, far less than the connect limit.
    EXPECT_LT(Elapsed(start), 3'000);
    EXPECT_THAT(
        m_status.Lines(), ElementsAre("Dialing Call", "Disconnected: LINECALLSTATE; Bad Reason"));
    EXPECT_TRUE(device->IsCancelled());
    // Dropping the call abandoned the dial on the modem.
    EXPECT_NE(m_modem.Received().find("ATD5550003\r\rATH0\r"), std::string::npos);
}

// There is no settings dialog: the user is told which setting of which file to give the port,
// on the status line and on the error output.
TEST_F(ComLineMgrTest, WithoutAModemTheSettingAndItsFileAreNamed)
{
    // With neither a setting nor a device name there is no port to try, so the user gets
    // instructions instead of a reason for failure.
    platform::Profile::Remove(LineService::kDeviceSetting);
    const std::string told = "No modem is set up: give the setting Modem/Device in "
        + platform::Profile::FilePath().toStdString() + " the modem's port, such as /dev/ttyS0.";
    auto device = MakeDevice();
    // Capture has to begin before the dial and is closed by GetCapturedStderr right after it; only
    // that call's error output is compared.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(device->DialNumber("5550001"));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(told));
    EXPECT_THAT(m_status.Lines(), ElementsAre(told));
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());
    // The modem of the fixture is still there, but without a setting not one byte may reach it.
    EXPECT_EQ(m_modem.Received(), "");

    // A line that cannot be had otherwise is the script's to word.
    auto table = std::make_unique<NimStringTable>(FieldTag("CMGR"), FieldTag("ENGL"));
    // Entry 29 of this table replaces the built-in sentence for a line that cannot be had. The
    // instructions for a missing setting are not taken from it.
    table->Add(29, "No modem");
    // The manager takes ownership, so the table pointer is null from here on.
    StringTableMgr::Instance().Append(std::move(table));
    EXPECT_TRUE(
        platform::Profile::WriteString(LineService::kDeviceSetting, "/dev/brevant-no-such-port"));
    m_status.bytes.clear();
    device = MakeDevice();
    EXPECT_FALSE(device->DialNumber("5550001"));
    EXPECT_THAT(m_status.Lines(), ElementsAre("No modem"));
}

// The status line always gets the same general sentence, and the box names the port and the
// reason. Every case runs through DialNumber and through Open, which must give the same single
// report.
TEST_F(ComLineMgrTest, AModemDeviceThatCannotBeUsedIsNamedWithTheReason)
{
    QTemporaryDir dir;
    const std::string plainFile = dir.filePath("modem").toStdString();
    {
        QFile file(QString::fromStdString(plainFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        // When empty, the setting is removed and the name given to the device decides the port.
        std::string setting;
        std::string deviceName;
        std::string shown;
    };
    const std::string absent = "/dev/brevant-no-such-port";
    const std::vector<Case> cases = {
        { "configured port absent", absent, "", absent + ": no such device" },
        { "the session's device absent", "", absent, absent + ": no such device" },
        { "not a character device", plainFile, "", plainFile + ": not a character device" },
    };
    // Opening dials the dial string, and is told once, like dialling a number.
    for (const bool throughOpen : { false, true })
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughOpen ? ", through Open" : ""));
            m_status.bytes.clear();
            // Boxes pile up across the cases, and each case expects exactly one.
            platform::MessageBox::ClearShown();
            if (!c.setting.empty())
                EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, c.setting));
            else
                platform::Profile::Remove(LineService::kDeviceSetting);
            auto device = MakeDevice(c.deviceName);
            device->SetDialString("5550001");
            if (throughOpen)
                EXPECT_EQ(device->Open(), 0);
            else
                EXPECT_FALSE(device->DialNumber("5550001"));
            EXPECT_THAT(m_status.Lines(), ElementsAre(kNoLine));
            // An assertion that stops the test, because the next check reads the first box.
            ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
            EXPECT_THAT(platform::MessageBox::ShownBoxes()[0].text,
                ::testing::StartsWith("The modem cannot be used: " + c.shown));
        }
    // None of the twelve or so steps above may fall back to the fixture's own modem.
    EXPECT_EQ(m_modem.Received(), "");
}

// On a quiet line in memory and virtual time: the waits for the modem's answer cost nothing.
TEST_F(ComLineMgrTest, AModemThatDoesNotAnswerCannotOpenTheLine)
{
    testsupport::VirtualTime time(1'000'000);
    testsupport::MemoryLine line(time);
    // An empty script that stays quiet: reads find nothing, but the line does not end, as it would
    // on a hang-up.
    line.Load("", 64, testsupport::MemoryLine::AtTheEnd::StayQuiet);
    // Exists and is a character device, so it passes the checks that turn away an absent port or a
    // plain file.
    const std::string path = "/dev/null";
    ASSERT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, path));
    auto device = MakeDevice();
    EXPECT_FALSE(device->DialNumber("5550001"));
    // The line opened; it is the modem on it that is silent.
    const std::string told = "The modem on " + path + " does not answer.";
    ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
    // Here the box and the status line carry the same sentence, unlike the case of an unusable
    // port.
    EXPECT_EQ(platform::MessageBox::ShownBoxes()[0].text, told);
    EXPECT_THAT(m_status.Lines(), ElementsAre(told));

    // The script words it; only its %s is filled, nothing else in it is read as a format.
    auto table = std::make_unique<NimStringTable>(FieldTag("CMGR"), FieldTag("ENGL"));
    // The hex escape stops at the 'p', which is no hex digit, so it yields a single byte. The path
    // goes into the first %s only; the %d, %n and second %s must come out unchanged.
    table->Add(33, "Le modem sur %s ne r\xE9pond pas (%d %n %s).");
    StringTableMgr::Instance().Append(std::move(table));
    platform::MessageBox::ClearShown();
    device = MakeDevice();
    EXPECT_FALSE(device->DialNumber("5550001"));
    ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(platform::MessageBox::ShownBoxes()[0].text,
        "Le modem sur " + path + " ne r\xE9pond pas (%d %n %s).");
}

// The modem never answers, so only the manager's own limit can end the dial. Reaching it adds no
// message: the status line still ends with "Dialing Call".
TEST_F(ComLineMgrTest, TheConnectWaitEndsAfterFiftySeconds)
{
    m_modem.SetOutcome("5550001", { "", {} });
    auto device = MakeDevice();
    // A known start makes the time waited a plain subtraction afterwards.
    m_clock.Set(1'000'000);
    // The clock runs fast, so the limit comes within real moments.
    QTimer fast;
    // Each tick adds 2,000 ms for about 10 real ms, some two hundred times real speed. The ticks
    // arrive because the wait keeps processing Qt events.
    QObject::connect(&fast, &QTimer::timeout, [this] { m_clock.Advance(2'000); });
    fast.start(10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->DialNumber("5550001"));
    fast.stop();
    EXPECT_LT(Elapsed(start), 5'000);
    const std::int64_t waited = platform::Clock::Milliseconds() - 1'000'000;
    EXPECT_GT(waited, ComLineMgr::kConnectLimitMs);
    // The slack of 10,000 ms is five ticks, in case several come between two looks at the clock.
    EXPECT_LE(waited, ComLineMgr::kConnectLimitMs + 10'000);
    EXPECT_THAT(m_status.Lines(), ElementsAre("Dialing Call"));
}

// When the far end drops an open connection, the reading side must find out, the manager must give
// up its line and the device must stay cancelled.
TEST_F(ComLineMgrTest, AConnectionThatHangsUpCancelsTheDevice)
{
    m_modem.SetOutcome("5550001", { "CONNECT", {} });
    auto device = MakeDevice();
    ASSERT_TRUE(device->DialNumber("5550001"));
    m_modem.HangUp();

    std::uint8_t buffer[16];
    int result = 0;
    const auto start = std::chrono::steady_clock::now();
    // The loss may show first as a read error or as a cancelled device, so either one ends the
    // loop; the three seconds only stop a hang.
    while (result != CommDevice::kLineError && result != CommDevice::kCancelled
        && Elapsed(start) < 3'000)
        result = device->ComIn(buffer, sizeof buffer, 5);
    EXPECT_TRUE(result == CommDevice::kLineError || result == CommDevice::kCancelled) << result;
    EXPECT_TRUE(device->IsCancelled());
    // The service's own notice of the hang-up follows at the next pumps.
    const auto settle = std::chrono::steady_clock::now();
    // Notifications are delivered only while they are waited for, so the loop pumps for a fixed
    // real time before the status lines are counted.
    while (Elapsed(settle) < 300)
        LineService::WaitForNotification(20);
    const std::vector<std::string> lines = m_status.Lines();
    // The idle state tells its text twice, once before and once after the end of the line.
    EXPECT_EQ(Count(lines, "Line is idle"), 2);
    EXPECT_EQ(Count(lines, "Line was closed"), 1);
    EXPECT_EQ(device->LineManager().CommHandle(), nullptr);
    EXPECT_EQ(device->LineManager().Line(), 0u);
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(device->ComIn(buffer, sizeof buffer, 1), CommDevice::kCancelled);
    // The line is already gone here; hanging up must still return.
    device->HangUp();
}

// Three codes have their own wording and 0 gives an empty text. Any other code is shown in
// hexadecimal as an unsigned number, so a negative one reads 80000049.
TEST_F(ComLineMgrTest, ErrorTextNamesTheLineErrors)
{
    struct Case {
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        { 0, "" },
        { LineService::kErrCallUnavail,
            "The line is unavailable or in use.  Check Control Panels if necessary." },
        { LineService::kErrAddressBlocked, "The line is blocked and can't be used" },
        { LineService::kErrResourceUnavail,
            "There is no line resource available. Check Control Panels if necessary." },
        { LineService::kErrOperationUnavail, "An unknown line error has occurred 80000049" },
        { LineService::kErrInvalAddress, "An unknown line error has occurred 80000010" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComLineMgr::ErrorText(c.code), c.text);

    // A script's wording is text, never a format.
    auto table = std::make_unique<NimStringTable>(FieldTag("CMGR"), FieldTag("ENGL"));
    // Only the first %X takes the code. The %s and %n before it and the %X after it stay as they
    // are written.
    table->Add(26, "Line error %s%n %X (%X)");
    StringTableMgr::Instance().Append(std::move(table));
    EXPECT_EQ(
        ComLineMgr::ErrorText(LineService::kErrOperationFailed), "Line error %s%n 80000048 (%X)");
}

} // namespace

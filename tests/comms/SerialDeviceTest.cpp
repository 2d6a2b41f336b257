#include "comms/SerialDevice.h"

#include "comms/Dumper.h"
#include "comms/LineService.h"
#include "peers/PtyLine.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "protocol/ShownTextDisplayer.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MessageBox;
using testsupport::ShownTextDisplayer;

class SerialDeviceTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        MessageBox::InstallRecorder();
        MessageBox::ClearShown();
        ASSERT_TRUE(m_line.IsReady());
    }
    void TearDown() override
    {
        MessageBox::RemoveRecorder();
        m_pauses.SetFactor(1.0);
    }

    SerialDevice& Device() { return m_line.Device(); }

    // Declared before the line, so it is built first and destroyed last: the line lives wholly
    // inside the temporary environment.
    testsupport::TempEnv m_env;
    peers::PtyLine m_line;
};

TEST_F(SerialDeviceTest, ReadAvailableNeverWaitsAndNeverExceedsItsMaximum)
{
    std::uint8_t buffer[16] = {};
    // Starts at -1, so the 0 expected below must have been written by the call.
    int count = -1;
    EXPECT_EQ(Device().ReadAvailable(buffer, 16, count), 0);
    EXPECT_EQ(count, 0);

    ASSERT_TRUE(m_line.Feed("0123456789"));
    // A maximum of 0 takes nothing even with ten bytes waiting; the later read of 4 leaves 10 - 4
    // = 6.
    EXPECT_EQ(Device().ReadAvailable(buffer, 0, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Device().BytesWaiting(), 10);
    EXPECT_EQ(Device().ReadAvailable(buffer, 4, count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "0123");
    EXPECT_EQ(Device().BytesWaiting(), 6);
}

TEST_F(SerialDeviceTest, SendPtrWritesTheBytesAndDumpsThem)
{
    ShownTextDisplayer dump;
    Dumper dumper(&dump);
    Device().SetDumper(&dumper);
    EXPECT_EQ(Device().Send("ATZ\r", 4), 0);
    EXPECT_EQ(m_line.Collect(), "ATZ\r");
    EXPECT_NE(dump.text.find("Sent 4"), std::string::npos) << dump.text;

    ASSERT_TRUE(m_line.Feed("OK"));
    std::uint8_t buffer[4];
    EXPECT_EQ(Device().ComIn(buffer, 4, 1), 2);
    EXPECT_NE(dump.text.find("Rcvd 2"), std::string::npos) << dump.text;
}

TEST_F(SerialDeviceTest, ASecretSentIndirectlyIsMaskedInTheDump)
{
    ASSERT_TRUE(platform::Profile::WriteString(kDescrambleKeySetting, "\x01"));
    ShownTextDisplayer dump;
    Dumper dumper(&dump);
    Device().SetDumper(&dumper);
    EXPECT_EQ(Device().SendIndirect(9803, 4, '\r', true), 0);
    // The resource holds the stored form; the line carries the plain one.
    std::string plain = "Brevant";
    for (char& c : plain)
        c = static_cast<char>(c ^ 1);
    EXPECT_EQ(m_line.Collect(), plain + "\r");
    EXPECT_EQ(dump.text.find(plain.substr(0, 5)), std::string::npos) << dump.text;
    EXPECT_NE(dump.text.find("*****"), std::string::npos) << dump.text;
}

TEST_F(SerialDeviceTest, AClosedPortSendsNothing)
{
    SerialDevice closed(m_line.Master().SlavePath());
    ShownTextDisplayer log;
    closed.SetLogDisplayer(&log);
    EXPECT_EQ(closed.Send("ATZ\r", 4), 0);
    EXPECT_EQ(log.text, "About to SendPtr bad handle\r\n");
    EXPECT_EQ(m_line.Collect(), "");
    closed.SetCancelled(true);
    EXPECT_EQ(closed.Send("ATZ\r", 4), CommDevice::kCancelled);
}

TEST_F(SerialDeviceTest, SetBaudUsesTheSpeedTable)
{
    ShownTextDisplayer log;
    Device().SetLogDisplayer(&log);
    for (int index = 0; index < SerialDevice::kSpeedCount; ++index) {
        log.text.clear();
        EXPECT_EQ(Device().SetBaud(index), 0);
        EXPECT_EQ(m_line.Master().SlaveSpeed(), SerialDevice::kSpeeds[index]);
        EXPECT_EQ(log.text, "Set Baud to " + std::to_string(index) + "\r\n");
    }
    EXPECT_EQ(SerialDevice::kSpeeds[3], 9600);
}

TEST_F(SerialDeviceTest, DumpCommStateShowsAnEightBitLineWithoutFlowControl)
{
    ASSERT_EQ(Device().SetBaud(3), 0);
    ShownTextDisplayer state;
    Device().DumpCommState(&state);
    // A pseudo-terminal has no modem lines; DTR and RTS are held on.
    EXPECT_EQ(state.text,
        "CTS 0  DSR 0   Ring 0   RcvLine 0\r\n"
        "Baud  9600 \r\n"
        "Parity  0   OutCTS 0   OutDSR 0  \r\n"
        "DTR ctrl 1   sensitivity 0\r\n"
        "XOnOff Out 0  XonOff In 0   RTS 1\r\n");
}

TEST_F(SerialDeviceTest, AHungUpLineFailsOnceAndIsLetGo)
{
    ShownTextDisplayer log;
    Device().SetLogDisplayer(&log);
    m_line.Master().HangUp();
    std::uint8_t buffer[8];
    int count = -1;
    EXPECT_EQ(Device().ReadAvailable(buffer, 8, count), CommDevice::kLineError);
    EXPECT_TRUE(Device().IsCancelled());
    EXPECT_FALSE(Device().IsOpen());
    // Later waits end at once, and no read of the dead line is tried again.
    EXPECT_EQ(Device().ComIn(buffer, 8, 100), CommDevice::kCancelled);
    EXPECT_EQ(Device().Reset(0), 0);
    m_pauses.SetFactor(0.01);
    EXPECT_EQ(Device().ComIn(buffer, 8, 3), CommDevice::kTimedOut);
    EXPECT_EQ(Device().Send("x", 1), 0);
    EXPECT_NE(log.text.find("About to SendPtr bad handle"), std::string::npos);
}

TEST_F(SerialDeviceTest, AWriteToAHungUpLineIsALineError)
{
    m_line.Master().HangUp();
    EXPECT_EQ(Device().Send("ATZ\r", 4), CommDevice::kLineError);
    EXPECT_TRUE(Device().IsCancelled());
    EXPECT_FALSE(Device().IsOpen());
    // Fatal on a mismatch, because the next line indexes the first box.
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(MessageBox::ShownBoxes()[0].caption, "An Error Occurred");
}

TEST_F(SerialDeviceTest, AWriteTheLineDoesNotTakeInTimeFails)
{
    // Nobody reads the far end, so the line fills up and a write runs out of time.
    const std::string block(64, 'x');
    int status = 0;
    // The count bounds the test at 100000 x 64 = 6,400,000 bytes should the line never fill; the
    // first nonzero status ends it sooner.
    for (int i = 0; i < 100000 && status == 0; ++i)
        status = Device().Send(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(status, CommDevice::kLineError);
    EXPECT_TRUE(Device().IsOpen()) << "a slow line is not a lost one";
    EXPECT_EQ(MessageBox::ShownBoxes().size(), 1u);
}

TEST_F(SerialDeviceTest, ACancelRequestIsSeenAtTheNextEmptyReadOrWrite)
{
    // The device outlives the test's body: its flag must too.
    static const bool cancel = true;
    Device().SetCancelFlag(&cancel);
    std::uint8_t buffer[8];
    int count = 0;
    EXPECT_EQ(Device().ReadAvailable(buffer, 8, count), 0);
    EXPECT_TRUE(Device().IsCancelled());

    EXPECT_EQ(Device().Reset(0), 0);
    EXPECT_FALSE(Device().IsCancelled());
    EXPECT_EQ(Device().Send("AT\r", 3), CommDevice::kCancelled);
    EXPECT_EQ(m_line.Collect(), "AT\r") << "the bytes still went out";
}

TEST_F(SerialDeviceTest, APortIsForOneDeviceAtATime)
{
    SerialDevice second(m_line.Master().SlavePath());
    EXPECT_EQ(second.Open(), -1);
    Device().Close();
    EXPECT_EQ(second.Open(), 0);
}

TEST_F(SerialDeviceTest, WithoutANameTheProfileNamesThePort)
{
    // Without the setting there is no modem port, as there is no modem line.
    SerialDevice unnamed("");
    EXPECT_EQ(unnamed.PortName(), "");
    EXPECT_EQ(unnamed.Open(), -1);
    Device().Close();
    ASSERT_TRUE(
        platform::Profile::WriteString(LineService::kDeviceSetting, m_line.Master().SlavePath()));
    EXPECT_EQ(unnamed.Open(), 0);
    EXPECT_TRUE(unnamed.IsOpen());
}

TEST_F(SerialDeviceTest, AFailedOpenIsReportedOnlyWhenVerbose)
{
    SerialDevice missing("/dev/no-such-port");
    ShownTextDisplayer status;
    missing.SetStatusDisplayer(&status);
    EXPECT_EQ(missing.Open(), -1);
    EXPECT_EQ(status.text, "");
    missing.SetVerbose(1);
    EXPECT_EQ(missing.Open(), -1);
    EXPECT_NE(status.text.find("No such file"), std::string::npos) << status.text;
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
}

} // namespace

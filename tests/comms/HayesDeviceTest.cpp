/*
 * Checks how HayesDevice reads modem answers, what it sends, and how it finds the speed a modem
 * listens at. The tests move outward in steps: the answer table alone, then a pseudo-terminal
 * whose other end the test reads and writes, then a simulated modem in its own process, and last a
 * silent line in memory. In the simulated modem tests the device is destroyed before the peer is
 * stopped, and the peer's record is counted after that. Waits run scaled or in virtual time to
 * keep the tests short.
 */
#include "comms/HayesDevice.h"

#include "brevant-line/PtyMaster.h"
#include "peers/PeerProcess.h"
#include "peers/ScaledTime.h"
#include "platform/MessageBox.h"
#include "protocol/ShownTextDisplayer.h"
#include "support/MemoryLine.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

using testsupport::ShownTextDisplayer;

// An answer as received, the code it must give, and the text of the table row that must be
// reported for it.
struct MatchCase {
    const char* answer;
    std::int16_t code;
    const char* wordForm;
};

// Prints the answer quoted and escaped, so that its carriage returns and line feeds are legible in
// test names and failures.
void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << testing::PrintToString(std::string(c.answer));
}

class MatchResponseTest : public testing::TestWithParam<MatchCase> {
protected:
    testsupport::TempEnv m_env;
};

TEST_P(MatchResponseTest, FindsTheLastRowFirstAndWordsBeforeDigits)
{
    const MatchCase& c = GetParam();
    HayesDevice modem("");
    // No case expects this text, so a call that leaves the word form alone fails. The "hello" case
    // shows that it is emptied when nothing matches.
    std::string wordForm = "unchanged";
    EXPECT_EQ(modem.MatchResponse(c.answer, &wordForm), c.code);
    EXPECT_EQ(wordForm, c.wordForm);
}

// An answer matches wherever a row's text occurs in it, so the echo before OK does no harm.
// "CONNECT 9600/ARQ" has no carriage return after the speed and falls back to the bare "CONNECT"
// with code 99. "JUNK" gives 0 like OK, so the code alone doesn't tell them apart.
INSTANTIATE_TEST_SUITE_P(Answers, MatchResponseTest,
    testing::Values(MatchCase { "\r\nOK\r\n", 0, "\r\nOK\r\n" },
        MatchCase { "ATE0Q0E0\r\r\nOK\r\n", 0, "\r\nOK\r\n" },
        // Row 9 is searched before row 0.
        MatchCase { "\r\nBUSY\r\n\r\nOK\r\n", 7, "\r\nBUSY\r\n" },
        MatchCase { "\r\nCONNECT 2400\r\n", 10, "\r\nCONNECT 2400\r\n" },
        MatchCase { "\r\nCONNECT 9600/ARQ\r\n", 99, "CONNECT" },
        MatchCase { "\r\nCONNECT\r\n", 1, "\r\nCONNECT\r\n" },
        MatchCase { "\r\nNO DIAL TONE\r\n", 6, "\r\nNO DIAL TONE\r\n" },
        MatchCase { "\r\nNO DIALTONE\r\n", 6, "\r\nNO DIALTONE\r\n" },
        MatchCase { "\r\nRRING\r\n", 52, "\r\nRRING\r\n" },
        // A digit form counts only when no word form is anywhere in the answer.
        MatchCase { "\r0\r", 0, "\r\nOK\r\n" }, MatchCase { "\r7\r", 7, "\r\nBUSY\r\n" },
        MatchCase { "\r7\r\r\nOK\r\n", 0, "\r\nOK\r\n" }, MatchCase { "JUNK", 0, "JUNK" },
        MatchCase { "hello", HayesDevice::kNoMatch, "" }));

class HayesPortTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        platform::MessageBox::InstallRecorder();
        ASSERT_TRUE(m_pty.Open());
    }
    void TearDown() override { platform::MessageBox::RemoveRecorder(); }

    // Joins what the device sent, which may come in pieces, until a read brings nothing more or
    // fails.
    std::string Collect()
    {
        std::string text;
        std::uint8_t buffer[256];
        for (int n; (n = m_pty.Read(buffer, sizeof buffer, 100)) > 0;)
            text.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        return text;
    }

    testsupport::TempEnv m_env;
    peers::PtyMaster m_pty;
};

TEST_F(HayesPortTest, CommandsCarryThePrefixAndTheSettings)
{
    {
        HayesDevice modem(m_pty.SlavePath());
        // The qualified name runs SerialDevice's own Open. It sends nothing to the modem: Collect
        // sees just the two commands below.
        ASSERT_EQ(modem.SerialDevice::Open(), 0);
        EXPECT_EQ(modem.SendCommand("Z"), 0);
        // The type 'X' reads back as kOtherType, and the next command carries one more A in front:
        // "AATE0Q0H0\r".
        modem.SetModemType('X');
        EXPECT_EQ(modem.ModemType(), HayesDevice::kOtherType);
        EXPECT_EQ(modem.SendCommand("H0"), 0);
        // Back to the Hayes type, so the command sent on destruction has the plain prefix again.
        modem.SetModemType(HayesDevice::kHayesType);
        // Read inside the block, to keep these commands apart from what the destructor sends.
        EXPECT_EQ(Collect(), "ATE0Q0Z\rAATE0Q0H0\r");
    }
    // Destroyed while open: auto-answer goes off first.
    EXPECT_EQ(Collect(), "ATE0Q0S0=0\r");
}

TEST_F(HayesPortTest, ReadResponseReturnsWhatCameOrNothing)
{
    HayesDevice modem(m_pty.SlavePath());
    ASSERT_EQ(modem.SerialDevice::Open(), 0);
    m_pauses.SetFactor(0.05);
    EXPECT_FALSE(modem.ReadResponse());
    ASSERT_TRUE(m_pty.WriteAll(std::string("\r\nOK\r\n")));
    // A real pause that gives the answer time to cross the pseudo-terminal before it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(modem.ReadResponse().value_or("<none>"), "\r\nOK\r\n");
    modem.SetCancelled(true);
    EXPECT_FALSE(modem.ReadResponse());
    EXPECT_TRUE(modem.IsCancelled());
    // TearDown doesn't restore the factor, so the test does.
    m_pauses.SetFactor(1.0);
}

// SyncModem and Reset against the simulated modem, which hears only the speed it is set to.
class HayesModemTest : public testing::Test {
protected:
    // Given both to the simulated modem and to this process, so that the waits on the two sides
    // stay in proportion.
    static constexpr double kFactor = 0.1;

    void SetUp() override { platform::MessageBox::InstallRecorder(); }
    void TearDown() override { platform::MessageBox::RemoveRecorder(); }

    // Starts the peer first, because the device needs the path of its port. False means that
    // either the peer or the port failed to start.
    bool StartModem(const QStringList& extra)
    {
        m_peer = std::make_unique<peers::PeerProcess>(
            QStringList { "--modem", "--no-server", "--time-factor", QString::number(kFactor) }
            + extra);
        if (!m_peer->Start())
            return false;
        m_modem = std::make_unique<HayesDevice>(m_peer->SlavePath());
        m_modem->SetStatusDisplayer(&m_status);
        return m_modem->SerialDevice::Open() == 0;
    }

    // Counts the probes the peer noted; the tests ask once the peer has stopped.
    int Probes() const { return m_peer->Count("ATE0Q0E0"); }

    testsupport::TempEnv m_env;
    peers::ScaledTime m_time { kFactor };
    std::unique_ptr<peers::PeerProcess> m_peer;
    ShownTextDisplayer m_status;
    // Declared last and so destroyed first, while the status displayer it points to and the peer
    // still exist.
    std::unique_ptr<HayesDevice> m_modem;
};

TEST_F(HayesModemTest, AnOkToTheFirstProbeEndsSyncAtTheFirstSpeed)
{
    ASSERT_TRUE(StartModem({ "--modem-speed", "2400" }));
    EXPECT_EQ(m_modem->SyncModem(), 0);
    EXPECT_TRUE(m_modem->ModemOk());
    // Index 1 stands for 2400; the tests below find 3 for 9600 and 4 for 19200.
    EXPECT_EQ(m_modem->BaudIndex(), 1);
    m_modem.reset();
    m_peer->Stop();
    EXPECT_EQ(Probes(), 1);
}

TEST_F(HayesModemTest, SyncFindsTheSpeedTheModemAnswersAt)
{
    ASSERT_TRUE(StartModem({ "--modem-speed", "9600" }));
    EXPECT_EQ(m_modem->SyncModem(), 0);
    EXPECT_EQ(m_modem->BaudIndex(), 3);
    m_modem.reset();
    m_peer->Stop();
    // The remembered 2400, then the order 19200, 9600.
    EXPECT_EQ(Probes(), 3);
    // Two probes went out at speeds the modem doesn't hear, and the third, at 9600, was answered.
    EXPECT_EQ(m_peer->CountExact("modem-wrong-speed 2400"), 1);
    EXPECT_EQ(m_peer->CountExact("modem-wrong-speed 19200"), 1);
}

TEST_F(HayesModemTest, ACancelRequestEndsTheProbe)
{
    ASSERT_TRUE(StartModem({ "--modem-speed", "300" }));
    // The modem outlives the test's body: its flag must too.
    static const bool cancel = true;
    m_modem->SetCancelFlag(&cancel);
    // The result is kCancelled and not the -1 of a modem that never answers, so a caller can tell
    // the two apart.
    EXPECT_EQ(m_modem->SyncModem(), CommDevice::kCancelled);
}

TEST_F(HayesModemTest, ResetSyncsResetsAndSyncsAgain)
{
    ASSERT_TRUE(StartModem({ "--modem-speed", "19200" }));
    EXPECT_EQ(m_modem->Reset(HayesDevice::kKeepBaud), 0);
    EXPECT_EQ(m_modem->BaudIndex(), 4);
    EXPECT_EQ(m_status.text, "Resetting Modem\r\nOK after reset\r\n");
    m_modem.reset();
    m_peer->Stop();
    // Two syncs surround the reset, but the reset command itself goes out once.
    EXPECT_EQ(m_peer->CountExact("modem ATE0Q0Z"), 1);
}

// Searches on from one past each hit, so overlapping hits count too: "aa" is found twice in "aaa".
std::size_t CountOf(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A modem that never answers, on a line in memory and virtual time: every probe of the three
// passes waits out its full time without costing any.
TEST(SilentModemTest, AModemThatNeverAnswersFailsAfterThreePassesAndAnEscape)
{
    testsupport::TempEnv env;
    platform::MessageBox::InstallRecorder();
    testsupport::VirtualTime time(1'000'000);
    testsupport::MemoryLine line(time);
    line.Load("", 64, testsupport::MemoryLine::AtTheEnd::StayQuiet);
    {
        // The path only has to open; the commands end up in the line in memory, where Written
        // finds them. The block destroys the device before that line goes.
        HayesDevice modem("/dev/null");
        ASSERT_EQ(modem.SerialDevice::Open(), 0);
        const std::int64_t start = time.Milliseconds();
        EXPECT_EQ(modem.SyncModem(), -1);
        EXPECT_FALSE(modem.ModemOk());
        EXPECT_EQ(modem.BaudIndex(), 1);
        // Seventeen probes of more than a second each add up to over 17,000 ms of virtual time.
        EXPECT_GT(time.Milliseconds() - start, 17 * 1000) << "a probe gave up before its wait";
    }
    // Six speeds in the first and third passes, five in the second.
    EXPECT_EQ(CountOf(line.Written(), "ATE0Q0E0"), 17u);
    EXPECT_EQ(CountOf(line.Written(), "+++AT\r"), 6u) << "the third pass escapes before each probe";
    platform::MessageBox::RemoveRecorder();
}

} // namespace

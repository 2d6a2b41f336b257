#include "comms/X25.h"

#include "brevant-line/PtyMaster.h"
#include "comms/CommDevice.h"
#include "comms/Dumper.h"
#include "comms/FileBytes.h"
#include "comms/FileDisplayer.h"
#include "comms/HayesDevice.h"
#include "comms/LineService.h"
#include "comms/MemoryPad.h"
#include "comms/RecordingDisplayer.h"
#include "comms/SerialDevice.h"
#include "comms/TapiHayes.h"
#include "peers/PeerProcess.h"
#include "peers/PtyLine.h"
#include "peers/RegistrationExchange.h"
#include "peers/ScaledTime.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/VendorSettings.h"
#include "script/NimStringTable.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using commstest::RecordingDisplayer;
using testing::ElementsAre;
using testing::ElementsAreArray;

// One factor serves both sides: the fixture scales the program's time by it and Connect passes it
// to the peer, so their simulated delays stay in proportion.
constexpr double kFactor = 0.1;
constexpr int kScript = 803;
constexpr const char* kNumber = "555-0123";
// The vendor file's identity and password, descrambled.
constexpr const char* kIdentity = "46V81Q07";
constexpr const char* kPassword = "73R25N94";
constexpr const char* kAddress = "311061755014";

// Scrambled and Descrambled both run DescrambleLine, so the tests rely on that transform being its
// own inverse. The argument is taken by value because the string is changed in place.
std::string Scrambled(std::string plain)
{
    DescrambleLine(plain);
    return plain;
}

std::string Descrambled(std::string stored)
{
    DescrambleLine(stored);
    return stored;
}

// What the PAD is sent in a whole logon, line by line: never lines 7 and 8 of the script.
const std::vector<std::string> kWholeDialogue = { "pad-in ...",
    std::string("pad-in NUI ") + kIdentity, std::string("pad-in ") + kPassword, "pad-in PROF 3",
    "pad-in SET 6:1,4:2", "pad-in SET 2:0", std::string("pad-in ") + kAddress };

TEST(X25ScriptTest, TheScriptHoldsTheVendorValuesScrambled)
{
    testsupport::TempEnv env;
    platform::MessageBox::InstallRecorder();
    const char* const lines[] = { "NUI", nullptr, nullptr, "PROF 3", "SET 6:1,4:2", "SET 2:0",
        "SET 118:0,119:0,120:0", "SET 2:0,3:0", kAddress, "...", "", "", "", "", "SITA NETWORK",
        "password", "connected", "active" };
    for (int line = 1; line <= 18; ++line) {
        if (const char* expected = lines[line - 1]) {
            EXPECT_EQ(GetCStringInd(kScript, line), expected) << "line " << line;
        }
    }
    EXPECT_EQ(Descrambled(GetCStringInd(kScript, 2)), kIdentity);
    EXPECT_EQ(Descrambled(GetCStringInd(kScript, 3)), kPassword);
    EXPECT_EQ(platform::VendorSettings::Read("X25/NetworkUser"), GetCStringInd(kScript, 2));
    EXPECT_EQ(platform::VendorSettings::Read("X25/Password"), GetCStringInd(kScript, 3));
    EXPECT_EQ(platform::VendorSettings::Read("X25/ServerAddress"), GetCStringInd(kScript, 9));
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());
    platform::MessageBox::RemoveRecorder();

    // Both editions log on to the same network.
    QFile intl(QStringLiteral(BREVANT_SOURCE_DIR "/resources/intl/STRING/803"));
    QFile us(QStringLiteral(BREVANT_SOURCE_DIR "/resources/us/STRING/803"));
    // Both files must open before they are compared, since two unreadable ones would give equal,
    // empty arrays.
    ASSERT_TRUE(intl.open(QIODevice::ReadOnly));
    ASSERT_TRUE(us.open(QIODevice::ReadOnly));
    EXPECT_EQ(intl.readAll(), us.readAll());
}

// Lines of the diagnostic text that are not dumps carry no bytes; the dumps of "Sent" (or
// "Rcvd") blocks are read back into the bytes they show.
std::string BytesOfDump(const std::string& text, char kind = 'S')
{
    std::string sent;
    bool inSent = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The text may end its lines with CR LF, and getline removes only the LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Sent ", 0) == 0 || line.rfind("Rcvd ", 0) == 0) {
            // A heading of the other kind turns collecting off, so alternating Sent and Rcvd
            // blocks do not mix.
            inSent = line[0] == kind;
            continue;
        }
        // Only a row with the double bar holds dumped bytes. A blank line leaves the current block
        // open, while other text ends it, and rows after that are ignored until the next heading.
        const std::size_t bar = line.find("||");
        if (bar == std::string::npos) {
            if (!line.empty())
                inSent = false;
            continue;
        }
        if (!inSent)
            continue;
        // The first word is the offset and is dropped; the rest up to the bar are hex bytes. A row
        // such as "0000 41 54 || AT" gives the two bytes "AT".
        std::istringstream words(line.substr(0, bar));
        std::string offset;
        words >> offset;
        for (std::string hex; words >> hex;)
            sent.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
    }
    return sent;
}

// The logon against the simulated PAD, reached by a real call through the simulated modem.
class X25Test : public testing::Test {
protected:
    void SetUp() override { platform::MessageBox::InstallRecorder(); }
    void TearDown() override
    {
        platform::EventPump::SetIdleCallback({});
        m_device.reset();
        platform::MessageBox::RemoveRecorder();
    }

    // Dials the simulated line, whose PAD answers after the modem's CONNECT.
    bool Connect(const QStringList& extra = {}, bool server = false)
    {
        // The modem's guard time is half the program's, so the hang-up's escape always counts.
        QStringList args { "--modem", "--pad", "--time-factor", QString::number(kFactor),
            "--dial-delay", "500", "--guard", "500" };
        if (!server)
            args << "--no-server";
        m_peer = std::make_unique<peers::PeerProcess>(args + extra);
        if (!m_peer->Start())
            return false;
        EXPECT_TRUE(
            platform::Profile::WriteString(LineService::kDeviceSetting, m_peer->SlavePath()));
        m_device = std::make_unique<TapiHayes>("");
        m_device->SetLogDisplayer(&m_log);
        return m_device->DialNumber(kNumber);
    }

    // Hangs up and lets the peer finish its record.
    void HangUp()
    {
        // The device goes before the peer is stopped, so the call ends while the peer is still
        // running. Afterwards m_device is null until the next Connect, but the peer object stays
        // and its log can still be read.
        m_device.reset();
        m_peer->Stop();
    }

    // Picks the peer's log lines that start with "pad-in ", in log order and with the prefix kept,
    // which is why kWholeDialogue carries it too. It needs the peer made by Connect.
    std::vector<std::string> PadInput() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_peer->LogLines()) {
            if (line.rfind("pad-in ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    testsupport::TempEnv m_env;
    peers::ScaledTime m_time { kFactor };
    std::unique_ptr<peers::PeerProcess> m_peer;
    RecordingDisplayer m_log;
    RecordingDisplayer m_status;
    // Declared last so that it is destroyed first, before the displayers it points to and the peer
    // at the other end of its line.
    std::unique_ptr<TapiHayes> m_device;
};

TEST_F(X25Test, AWholeLogonCallsTheServerAndAcceptsALongerBanner)
{
    // The second banner has the expected words in the middle of a longer text, so a match on the
    // whole line or on its start would fail.
    for (const char* banner : { "SITA NETWORK", "Welcome to the SITA NETWORK, access point 14" }) {
        SCOPED_TRACE(banner);
        ASSERT_TRUE(Connect({ "--pad-banner", banner }));
        m_device->SetStatusDisplayer(&m_status);
        m_device->SetVerbose(1);
        // The displayer belongs to the fixture and still holds the first banner's lines in the
        // second round, which would break the exact comparison below.
        m_status.bytes.clear();
        X25 x25(m_device.get());
        EXPECT_EQ(x25.Logon(), 0);
        EXPECT_THAT(m_status.Lines(),
            ElementsAre("Connected - Starting X25 Login", "Got Net Logon String", "Sending NUI's",
                "Waiting for Final X25 Connected Msg", "X25 Connected"));
        HangUp();
        EXPECT_THAT(PadInput(), ElementsAreArray(kWholeDialogue));
        EXPECT_EQ(m_peer->CountExact("pad handover"), 1);
    }
}

// A modem with its call up, on a line in memory to the PAD.
class ModemWithACall : public HayesDevice {
public:
    ModemWithACall()
        : HayesDevice("/dev/null")
    {
        SetConnected();
    }
};

// The logon against a PAD in memory, on virtual time: its waits cost no real time and are
// counted exactly.
class X25WaitTest : public testing::Test {
protected:
    void SetUp() override { platform::MessageBox::InstallRecorder(); }
    void TearDown() override { platform::MessageBox::RemoveRecorder(); }

    testsupport::TempEnv m_env;
    testsupport::VirtualTime m_time { 1'000'000 };
};

TEST_F(X25WaitTest, AWholeLogonToThePadInMemory)
{
    commstest::MemoryPad pad(m_time, {});
    ModemWithACall modem;
    ASSERT_EQ(modem.SerialDevice::Open(), 0);
    EXPECT_EQ(X25(&modem).Logon(), 0);
    EXPECT_THAT(pad.Heard(), ElementsAreArray(kWholeDialogue));
    EXPECT_EQ(std::count(pad.Record().begin(), pad.Record().end(), "pad handover"), 1);
}

TEST_F(X25WaitTest, EachAnswerLeftOutFailsTheLogonOnceItsWaitIsOver)
{
    struct Case {
        const char* omitted;
        std::size_t linesSent;
        // The fixed waits and the limit before the failure, in milliseconds.
        std::int64_t atLeastMs;
    };
    const Case cases[] = {
        { "banner", 1, 2000 + 3000 },
        // Never before the NUI has gone out.
        { "prompt", 2, 2000 + 2000 + 1000 + 3000 },
        { "active", 3, 2000 + 2000 + 1000 + 3000 },
        { "connected", 7, 2000 + 2000 + 1000 + 1500 + 1000 + 12000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.omitted);
        commstest::MemoryPad pad(m_time, { .omit = { c.omitted } });
        ModemWithACall modem;
        ASSERT_EQ(modem.SerialDevice::Open(), 0);
        const std::int64_t start = m_time.Milliseconds();
        EXPECT_EQ(X25(&modem).Logon(), X25::kLogonFailed);
        const std::int64_t elapsed = m_time.Milliseconds() - start;
        EXPECT_GE(elapsed, c.atLeastMs);
        EXPECT_LE(elapsed, c.atLeastMs + 2000);
        const std::vector<std::string> expected(
            kWholeDialogue.begin(), kWholeDialogue.begin() + c.linesSent);
        EXPECT_THAT(pad.Heard(), ElementsAreArray(expected));
        EXPECT_EQ(std::count(pad.Record().begin(), pad.Record().end(),
                      std::string("pad-omitted ") + c.omitted),
            1);
    }
}

TEST_F(X25Test, AWrongIdentityOrPasswordIsRefused)
{
    struct Case {
        const char* option;
        const char* value;
        const char* refusal;
        std::size_t linesSent;
    };
    // The PAD is given different credentials, which makes the program's unchanged ones wrong. A
    // bad identity stops the dialogue after two lines, a bad password after three.
    const Case cases[] = {
        { "--pad-nui", "99Z00X00", "pad-refused identity", 2 },
        { "--pad-password", "00X11Z99", "pad-refused password", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(Connect({ c.option, c.value }));
        EXPECT_EQ(X25(m_device.get()).Logon(), X25::kLogonFailed);
        HangUp();
        EXPECT_EQ(m_peer->CountExact(c.refusal), 1);
        const std::vector<std::string> expected(
            kWholeDialogue.begin(), kWholeDialogue.begin() + c.linesSent);
        EXPECT_THAT(PadInput(), ElementsAreArray(expected));
    }
}

TEST_F(X25Test, WithoutACallThereIsNothingToDo)
{
    peers::PtyMaster modemEnd;
    peers::PtyMaster lineEnd;
    ASSERT_TRUE(modemEnd.Open());
    ASSERT_TRUE(lineEnd.Open());
    HayesDevice modem(modemEnd.SlavePath());
    // The qualified call bypasses any override in the derived class and opens just the serial
    // port, which leaves a modem that is open but has no call.
    ASSERT_EQ(modem.SerialDevice::Open(), 0);
    SerialDevice line(lineEnd.SlavePath());
    ASSERT_EQ(line.Open(), 0);

    struct Case {
        const char* name;
        CommDevice* device;
        peers::PtyMaster* farEnd;
        bool cleared;
        const char* log;
    };
    // After Clear the log stays empty, while an open device without a call still logs the start.
    // The result is 0 in all four cases, so 0 does not by itself mean that a logon took place.
    const Case cases[] = {
        { "no device", nullptr, &modemEnd, false, "" },
        { "cleared", &modem, &modemEnd, true, "" },
        { "a modem without a call", &modem, &modemEnd, false, "Starting X25 logon\r\n" },
        { "a line that is no modem", &line, &lineEnd, false, "Starting X25 logon\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDisplayer log;
        if (c.device)
            c.device->SetLogDisplayer(&log);
        X25 x25(c.device);
        if (c.cleared)
            x25.Clear();
        EXPECT_EQ(x25.Logon(), 0);
        EXPECT_EQ(log.bytes, c.log);
        std::uint8_t buffer[64];
        EXPECT_EQ(c.farEnd->Read(buffer, sizeof buffer, 50), 0) << "nothing was sent";
        // The log ends with this round while the device lives on, so its pointer is taken back.
        if (c.device)
            c.device->SetLogDisplayer(nullptr);
    }
}

TEST_F(X25WaitTest, CancelFailsTheLogonAndNothingMoreIsSent)
{
    enum class Cancel { None, DeviceFlag, Request };
    struct Case {
        const char* name;
        Cancel cancel;
        // The log line after which the cancel comes.
        const char* after;
        int result;
        std::size_t linesSent;
    };
    const Case cases[] = {
        { "not cancelled", Cancel::None, "Waiting for....connected", 0, 7 },
        { "the device's flag in a wait", Cancel::DeviceFlag, "Waiting for....connected",
            X25::kLogonFailed, 7 },
        { "the Cancel button in a wait", Cancel::Request, "Waiting for....connected",
            X25::kLogonFailed, 7 },
        { "the Cancel button as the parameters go out", Cancel::Request,
            "Got the indirect string (803,4)", X25::kLogonFailed, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The network takes its time to connect the call, well inside the limit.
        commstest::MemoryPad pad(m_time, { .callDelayMs = 6000 });
        // The flag the user's Cancel raises; the modem, made after it, is gone before it.
        bool cancel = false;
        ModemWithACall modem;
        RecordingDisplayer log;
        modem.SetLogDisplayer(&log);
        modem.SetCancelFlag(&cancel);
        ASSERT_EQ(modem.SerialDevice::Open(), 0);
        platform::EventPump::SetIdleCallback([&] {
            if (log.bytes.find(c.after) == std::string::npos)
                return;
            if (c.cancel == Cancel::DeviceFlag)
                modem.SetCancelled(true);
            else if (c.cancel == Cancel::Request)
                cancel = true;
        });
        EXPECT_EQ(X25(&modem).Logon(), c.result);
        EXPECT_EQ(modem.IsCancelled(), c.cancel != Cancel::None);
        platform::EventPump::SetIdleCallback({});
        modem.SetLogDisplayer(nullptr);
        const std::vector<std::string> expected(
            kWholeDialogue.begin(), kWholeDialogue.begin() + c.linesSent);
        EXPECT_THAT(pad.Heard(), ElementsAreArray(expected));
    }
}

TEST_F(X25Test, NoSecretReachesTheLogTheTraceOrTheDump)
{
    const QString path = m_env.root() + "/x25.log";
    FileDisplayer file;
    ASSERT_TRUE(file.OpenFile(path.toStdString()));
    Dumper dumper(&file);
    ASSERT_TRUE(Connect());
    // Log, status and dump all go to the one file, so a single search of its text covers the three
    // of them.
    m_device->SetLogDisplayer(&file);
    m_device->SetStatusDisplayer(&file);
    m_device->SetDumper(&dumper);
    m_device->SetVerbose(1);
    EXPECT_EQ(X25(m_device.get()).Logon(), 0);
    // Also destroys the device while the local file and dumper it points to still exist.
    HangUp();
    ASSERT_EQ(PadInput().size(), kWholeDialogue.size()) << "the secrets did go out";

    // A file that cannot be read gives empty text. The assertions on "NUI " then fail, instead of
    // the searches for secrets passing for want of data.
    const std::string text = commstest::FileBytes(path).value_or("");
    // Dump rows show bytes in hex, where a plain text search could miss a secret, so they are
    // turned back into bytes, each direction apart.
    const std::string sent = BytesOfDump(text);
    const std::string received = BytesOfDump(text, 'R');
    ASSERT_NE(received.find("NUI "), std::string::npos) << "the PAD echoes";
    ASSERT_NE(sent.find("NUI "), std::string::npos) << text;
    ASSERT_NE(sent.find(std::string("PROF 3\r")), std::string::npos) << text;
    // Both forms of each value are searched for, since the scrambled one can be turned back into
    // the plain one.
    for (const std::string& secret : { std::string(kIdentity), std::string(kPassword),
             Scrambled(kIdentity), Scrambled(kPassword) }) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
        EXPECT_EQ(received.find(secret), std::string::npos) << secret;
    }
    // Nine asterisks in a row, one more than the eight characters of the identity or the password.
    EXPECT_NE(sent.find("*********"), std::string::npos) << "the masked sends are dumped";
    EXPECT_NE(text.find("Got the indirect string (803,2)=(hidden)"), std::string::npos);
    EXPECT_NE(text.find("Got the indirect string (803,3)=(hidden)"), std::string::npos);
}

// The echo of a secret is masked whichever reads it arrives in; the bytes around it are not.
TEST(X25EchoTest, AnEchoedSecretIsMaskedWhereverTheReadsSplitIt)
{
    testsupport::TempEnv env;
    const std::string echo = std::string("NUI ") + kIdentity + "\r\n";
    // Two cut points divide the 14 bytes of the echo into at most three reads. Cuts at 5 and 9
    // give reads of 5, 4 and 5 bytes, with the value, at offsets 4 to 11, spread over all of them.
    // Equal cuts leave the middle piece empty, and it is skipped.
    for (std::size_t first = 1; first < echo.size(); ++first) {
        for (std::size_t second = first; second < echo.size(); ++second) {
            SCOPED_TRACE(testing::Message() << "reads end at " << first << " and " << second);
            // A new line, dumper and device for each pair of cuts, so nothing matched or dumped in
            // one split carries over to the next.
            peers::PtyLine line;
            ASSERT_TRUE(line.IsReady());
            RecordingDisplayer dumped;
            Dumper dumper(&dumped);
            SerialDevice& device = line.Device();
            device.SetDumper(&dumper);
            // Comes before the echo is fed: the device has to have sent the value to know what to
            // mask in later reads.
            ASSERT_EQ(device.SendStoredLine(kIdentity, kScript, 2, '\r', false, true), 0);
            for (const auto& [from, to] : { std::pair { std::size_t(0), first },
                     std::pair { first, second }, std::pair { second, echo.size() } }) {
                if (from == to)
                    continue;
                ASSERT_TRUE(line.Feed(echo.substr(from, to - from)));
                std::uint8_t buffer[64];
                int count = 0;
                ASSERT_EQ(device.ReadAvailable(buffer, sizeof buffer, count), 0);
                // Masking does not shorten what the caller gets: each read returns as many bytes
                // as were fed.
                ASSERT_EQ(count, static_cast<int>(to - from));
            }
            device.ForgetSecrets();
            const std::string received = BytesOfDump(dumped.bytes, 'R');
            // Eight asterisks stand for eight characters, so the dump keeps the echo's length and
            // the bytes on both sides stay readable.
            EXPECT_EQ(received, "NUI ********\r\n");
            EXPECT_EQ(dumped.bytes.find(kIdentity), std::string::npos);
        }
    }
}

TEST_F(X25WaitTest, AProfileOverrideIsWhatThePadReceives)
{
    struct Case {
        const char* key;
        std::string stored;
        commstest::MemoryPad::Options pad;
        std::string seen;
        const char* unseen;
    };
    const Case cases[] = {
        { "X25/ServerAddress", "311069990001", { .address = "311069990001" }, "pad-in 311069990001",
            nullptr },
        { "X25/NetworkUser", Scrambled("55A12B34"), { .identity = "55A12B34" },
            "pad-in NUI 55A12B34", nullptr },
        { "X25/Password", Scrambled("11Q22W33"), { .password = "11Q22W33" }, "pad-in 11Q22W33",
            nullptr },
        // A value is one command: a line break of its own does not add a second.
        { "X25/ServerAddress", "311069990001\rPROF 1", { .address = "311069990001" },
            "pad-in 311069990001", "pad-in PROF 1" },
        { "X25/Password", Scrambled("11Q22W33\rPROF 1"), { .password = "11Q22W33" },
            "pad-in 11Q22W33", "pad-in PROF 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(platform::Profile::WriteString(c.key, c.stored));
        commstest::MemoryPad pad(m_time, c.pad);
        ModemWithACall modem;
        ASSERT_EQ(modem.SerialDevice::Open(), 0);
        EXPECT_EQ(X25(&modem).Logon(), 0);
        platform::Profile::Remove(c.key);
        const std::vector<std::string> heard = pad.Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), c.seen), 1);
        if (c.unseen) {
            EXPECT_EQ(std::count(heard.begin(), heard.end(), c.unseen), 0);
        }
    }
}

TEST_F(X25Test, TheCallCarriesARegistrationToTheServer)
{
    // Passing true leaves out "--no-server", so the same peer also plays the server once the logon
    // is done.
    ASSERT_TRUE(Connect({ "--start-delay", "3000" }, true));
    // Fatal on failure, because the exchange below needs a call that has got through to the
    // server.
    ASSERT_EQ(X25(m_device.get()).Logon(), 0);
    peers::RegistrationPackets packets = peers::SampleRegistration();
    const peers::ExchangeOutcome outcome = peers::RunClientExchange(*m_device, packets);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(m_peer->WaitDone(10000), "ok");
    EXPECT_EQ(m_peer->Count("in-noise"), 0) << "the logon's bytes stayed with the PAD";
    HangUp();
    EXPECT_EQ(m_peer->Payloads("in-data"), packets.Payloads());
}

} // namespace

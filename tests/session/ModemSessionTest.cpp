/*
 * Runs a ModemSession against a window that only notes what is asked of it, and compares those
 * notes with what a command or a call should cause. The first two tests hand single records
 * straight to ExecuteServerCommand. The later ones go through Run, one with no device set and the
 * others against a PeerProcess that plays both modem and server. For these the order matters:
 * start the peer, store its path as the device setting, fill in _CAL, then Run. Afterwards the
 * journal tells what the window saw, and the peer what came over the line.
 */
#include "session/ModemSession.h"

#include "comms/CommDevice.h"
#include "comms/Displayer.h"
#include "comms/LineService.h"
#include "peers/CommandRecord.h"
#include "peers/PeerProcess.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"
#include "record/PimString.h"
#include "session/RecordingWindow.h"
#include "session/SessionWindow.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sessiontest;
using testsupport::CommandRecord;

// The window and the fields belong to the fixture, so every test begins with an empty journal and
// page 4, while several sessions within one test share them.
class ModemSessionTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override { m_pauses.SetFactor(0.05); }
    void TearDown() override { m_pauses.SetFactor(1.0); }

    // room is how many bytes the session is told it may read. A test can set it below
    // record.size() to play a record cut off by the end of its packet. The session is new for each
    // call, so no command can lean on state an earlier one left in it.
    void Execute(const Bytes& record, std::size_t room)
    {
        ModemSession session(window, fields);
        session.ExecuteServerCommand(record.data(), room);
    }
    void Execute(const Bytes& record) { Execute(record, record.size()); }

    testsupport::TempEnv env;
    RecordingWindow window;
    FieldList fields;
};

// Each case gives the complete list of window calls its record must cause, so an extra call fails
// just as a missing one does. An empty list means the session passes the record over, as it does
// the unknown XXXX.
TEST_F(ModemSessionTest, ServerCommandsReachTheWindow)
{
    struct Case {
        Bytes record;
        std::vector<std::string> calls;
    };
    // A SETF body is the four-byte tag, one length byte and the value: dlpr, 2 and "9," arrive as
    // the value "9," with mode 0. A TCMD script begins after four bytes and ends at the first zero
    // byte, or at the end of the record if there is none, so "after" is not run.
    const Case cases[] = {
        { CommandRecord("SETF", std::string("dlpr") + char(2) + "9,"), { "set dlpr=9, 0" } },
        // A value longer than the packet holds is cut at the packet's end.
        { CommandRecord("SETF", std::string("dlpr") + char(200) + "9,"), { "set dlpr=9, 0" } },
        { CommandRecord("HIDF", "_CAL"), { "hide _CAL" } },
        { CommandRecord("SHOF", "_CAL"), { "show _CAL" } },
        { CommandRecord("NSCR", ""), { "event 2001", "moved" } },
        { CommandRecord("PSCR", ""), { "event 2000", "moved" } },
        { CommandRecord("TCMD", std::string(4, '\0') + ">END" + '\0' + "after"),
            { "script >END" } },
        { CommandRecord("TCMD", std::string(4, '\0') + ">END"), { "script >END" } },
        { CommandRecord("GOTO", std::string(4, '\0')), {} },
        { CommandRecord("XXXX", ""), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.empty() ? "nothing" : c.calls.front());
        window.journal.calls.clear();
        // NSCR and PSCR move the page, so it is set back for each case. From 4, with the last page
        // at 5, there is room for a step either way.
        window.page = 4;
        Execute(c.record);
        EXPECT_EQ(window.journal.calls, c.calls);
    }
}

// The journal is cleared once, after the page move. Each later check expects it to be still empty,
// so a stray call in one part also fails the parts that follow.
TEST_F(ModemSessionTest, CommandsThatCannotBeCarriedOutDoNothing)
{
    // A move at the last page leaves the page where it was and the flag alone.
    window.page = window.lastPage;
    Execute(CommandRecord("NSCR", ""));
    // The event is still broadcast; RecordingWindow holds the page at 5, so no "moved" follows it.
    EXPECT_EQ(window.journal.calls, std::vector<std::string> { "event 2001" });

    // Without an interpreter there is nothing to run script text with.
    window.journal.calls.clear();
    window.hasInterpreter = false;
    Execute(CommandRecord("TCMD", std::string(4, '\0') + ">END"));
    EXPECT_TRUE(window.journal.calls.empty());

    // Records cut short by the end of the packet.
    for (std::size_t room : { 0u, 7u, 11u, 12u }) {
        SCOPED_TRACE(room);
        Execute(CommandRecord("SETF", std::string("dlpr") + char(2) + "9,"), room);
        // HIDF never gets more than 11 bytes, even when room is 12. Its body is only the four-byte
        // tag, so it is the shorter record and would be complete sooner than SETF.
        Execute(CommandRecord("HIDF", "_CAL"), std::min<std::size_t>(room, 11));
    }
    EXPECT_TRUE(window.journal.calls.empty());
    // The length of 100 must not tempt the session into reading through the null pointer.
    ModemSession(window, fields).ExecuteServerCommand(nullptr, 100);
    EXPECT_TRUE(window.journal.calls.empty());
}

// No device setting is stored here. Run must still undo what it did to the window: the progress
// display is hidden, and the busy state ends as the very last call. What lies between the pinned
// entries is left open.
TEST_F(ModemSessionTest, WithoutAModemTheCallFailsAndTheWindowComesBack)
{
    ModemSession session(window, fields);
    EXPECT_FALSE(session.Run());
    EXPECT_FALSE(session.ExchangeDone());
    // An assertion that ends the test, since front() and back() of an empty vector are undefined.
    ASSERT_GE(window.journal.status.size(), 2u);
    EXPECT_EQ(window.journal.status.front(), "Checking for modem");
    EXPECT_EQ(window.journal.status.back(), "Connection failed");
    const std::vector<std::string>& calls = window.journal.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "open 2011");
    EXPECT_EQ(calls[1], "busy");
    EXPECT_TRUE(window.journal.Has("hide"));
    EXPECT_EQ(calls.back(), "idle");
}

TEST_F(ModemSessionTest, ACallSendsTheRecordAndCarriesOutTheReply)
{
    const Bytes set = CommandRecord("SETF", std::string("dlpr") + char(2) + "9,");
    const Bytes next = CommandRecord("NSCR", "");
    QByteArray reply;
    // The records are joined without a gap, so the session has to find where SETF ends to reach
    // NSCR.
    for (const Bytes* record : { &set, &next })
        reply.append(reinterpret_cast<const char*>(record->data()), qsizetype(record->size()));
    // The two packets the peer is told to expect are the kind and the fields.
    peers::PeerProcess peer(
        { "--modem", "--time-factor", "0.1", "--guard", "5", "--dial-delay", "200", "--start-delay",
            "300", "--expect", "2", "--reply-hex", QString::fromLatin1(reply.toHex()) });
    ASSERT_TRUE(peer.Start());
    EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()));
    fields.SetString(FieldTag(std::string_view("LNAM")), "Lovelace");
    fields.SetString(FieldTag(std::string_view("_CAL")), "1-800-555-0142");

    ModemSession session(window, fields);
    ASSERT_TRUE(session.Run()) << window.journal.status.back();
    peer.Stop();

    EXPECT_TRUE(session.ExchangeDone());
    EXPECT_FALSE(session.UseX25());
    // The dashes are dropped before dialing: 1-800-555-0142 goes out as 18005550142.
    EXPECT_EQ(peer.Count("dial 18005550142"), 1);
    const std::vector<Bytes> payloads = peer.Payloads("in-data");
    ASSERT_EQ(payloads.size(), 2u) << "the kind and the fields; no product packet was given";
    // The explicit length takes in the closing zero byte: TYPE:Register has 13 characters, and
    // without the 14 the string would stop there.
    EXPECT_EQ(
        std::string(payloads[0].begin(), payloads[0].end()), std::string("TYPE:Register\0", 14));
    const std::string sent(payloads[1].begin(), payloads[1].end());
    EXPECT_NE(sent.find("LNAM:Lovelace"), std::string::npos);
    // _CAL serves to dial the number and must not turn up among the fields sent.
    EXPECT_EQ(sent.find("_CAL"), std::string::npos);

    EXPECT_EQ(window.journal.status,
        (std::vector<std::string> { "Checking for modem", "Dialing Call", "Connected",
            "Sending Product Info", "Sending your information", "Receiving information",
            "Hanging up" }));
    // The reply takes effect after "stop 2014" and the last icon but before "idle": its records
    // are carried out once the animation has ended, while the window is still busy. The page goes
    // from 4 to 5, hence "moved".
    const std::vector<std::string> expected = { "open 2011", "busy", "status line 2012",
        "icon 2021", "icon 2014", "icon 2016", "animate 2017-2018", "animate 2019-2020",
        "stop 2014", "icon 2021", "set dlpr=9, 0", "event 2001", "moved", "idle" };
    EXPECT_EQ(window.journal.calls, expected);
}

// A server that starts the moment the call connects, and never offers its start packet again:
// the flush after CONNECT must not swallow it. Its patience is long, so that only the lost start
// packet can fail the call, however loaded the machine.
TEST_F(ModemSessionTest, TheServersFirstStartPacketIsKept)
{
    peers::PeerProcess peer(
        { "--modem", "--time-factor", "0.1", "--guard", "5", "--dial-delay", "200", "--start-delay",
            "0", "--resend-limit", "0", "--timeout", "100000", "--expect", "2" });
    ASSERT_TRUE(peer.Start());
    EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()));
    fields.SetString(FieldTag(std::string_view("_CAL")), "1-800-555-0142");

    ModemSession session(window, fields);
    EXPECT_TRUE(session.Run()) << window.journal.status.back();
    peer.Stop();
    // The kind and the fields both arrived, so the exchange got past its start.
    EXPECT_EQ(peer.Payloads("in-data").size(), 2u);
}

// Counts matches that overlap as well, because the search resumes one byte after the start of the
// last match: "+++" occurs twice in "++++".
std::size_t Occurrences(const Bytes& bytes, std::string_view text)
{
    std::size_t count = 0;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end(); ++at)
        ++count;
    return count;
}

// A modem set AT&C0, or a cable without the carrier wire: only the modem's NO CARRIER tells
// that the far end has gone, and whatever is sent after it goes to the modem's commands.
TEST_F(ModemSessionTest, TheModemsNoCarrierEndsTheCallAndNothingMoreGoesIntoTheModem)
{
    peers::PeerProcess peer({ "--modem", "--time-factor", "0.1", "--guard", "5", "--dial-delay",
        "200", "--start-delay", "300", "--expect", "2", "--drop-after-packets", "1" });
    ASSERT_TRUE(peer.Start());
    EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()));
    fields.SetString(FieldTag(std::string_view("_CAL")), "1-800-555-0142");
    // The value has the form of a dial command, so if the fields were sent after the drop, the
    // modem would take them as an order to dial.
    fields.SetString(FieldTag(std::string_view("LNAM")), "ATDT5550199");

    ModemSession session(window, fields);
    EXPECT_FALSE(session.Run());
    EXPECT_EQ(window.journal.status.back(), "Connection failed: the line dropped (NO CARRIER)");
    // Read before the second attempt, whose own packets would add to these counts.
    const Bytes carried = peer.Received();
    EXPECT_EQ(Occurrences(carried, "TYPE:Register"), 1u) << "the packet was not sent again";
    EXPECT_EQ(Occurrences(carried, "+++"), 0u) << "no escape from a call that is gone";

    // The next attempt resets the modem before it dials, and goes through.
    window.journal.status.clear();
    EXPECT_TRUE(ModemSession(window, fields).Run()) << window.journal.status.back();
    peer.Stop();
    // One reset for each of the two attempts.
    EXPECT_EQ(peer.Count("modem ATZ"), 2);
    EXPECT_EQ(peer.Count("ATDT5550199"), 0);
}

// The common end of a call: the server hangs up first, and the modem says NO CARRIER.
TEST_F(ModemSessionTest, WhenTheServerHangsUpFirstNothingIsSentToHangUp)
{
    peers::PeerProcess peer({ "--modem", "--time-factor", "0.1", "--guard", "5", "--dial-delay",
        "200", "--start-delay", "300", "--expect", "2", "--drop-when-done" });
    ASSERT_TRUE(peer.Start());
    EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()));
    fields.SetString(FieldTag(std::string_view("_CAL")), "1-800-555-0142");

    ModemSession session(window, fields);
    EXPECT_TRUE(session.Run()) << window.journal.status.back();
    peer.Stop();
    // Makes sure the server really did drop the call first; without that, the missing commands
    // below would prove nothing.
    ASSERT_EQ(peer.Count("call dropped when done"), 1);
    const Bytes carried = peer.Received();
    // "+++" would call the modem out of data mode and ATH would hang up; with the call already
    // over, neither may be sent.
    EXPECT_EQ(Occurrences(carried, "+++"), 0u);
    EXPECT_EQ(Occurrences(carried, "ATH"), 0u);
}

} // namespace

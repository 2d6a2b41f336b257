// The simulated modem's "+++" escape on a clock of the test's own: the guard's margin is a
// tenth of S12, far less than a loaded machine can add to a real pause.
#include "brevant-line/HayesModem.h"
#include "brevant-line/PeerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using peers::HayesModem;

class ModemHost final : public HayesModem::Host {
public:
    void ToLine(const Bytes& bytes) override { toLine.append(bytes.begin(), bytes.end()); }
    void Record(const std::string& line) override { records.push_back(line); }
    [[nodiscard]] Time Now() const override { return now; }
    [[nodiscard]] Time Scaled(int simulatedMs) const override { return simulatedMs; }
    [[nodiscard]] int LineSpeed() const override { return 2400; }
    void CallConnected() override { }
    void CallEnded() override { records.push_back("ended"); }
    void Online(std::uint8_t byte) override { passedOn.push_back(static_cast<char>(byte)); }

    Time now = 0;
    std::string toLine;
    std::string passedOn;
    std::vector<std::string> records;
};

// A modem with a call up, on the test's clock.
class ConnectedModem {
public:
    ConnectedModem()
    {
        Send("ATD5550001\r");
        Wait(options.dialDelayMs);
        host.toLine.clear();
    }

    void Send(const std::string& text)
    {
        for (char c : text)
            modem.Byte(static_cast<std::uint8_t>(c));
    }
    // Time passes as the line tool lets it: a dial or an escape that falls due ends.
    void Wait(double ms)
    {
        host.now += ms;
        if (modem.DialDue() && host.now >= *modem.DialDue())
            modem.FinishDial();
        if (modem.EscapeDue() && host.now >= *modem.EscapeDue())
            modem.EndEscape();
    }

    peers::PeerOptions options;
    ModemHost host;
    HayesModem modem { host, options };
};

TEST(HayesModemGuardTest, AnEscapeNeedsSilenceClearlyLongerThanS12OnBothSides)
{
    struct Case {
        const char* name;
        double before;
        double after;
        bool heard;
    };
    const Case cases[] = {
        { "S12 on both sides", 1000, 1000, false },
        { "just short of a tenth more before", 1099, 2000, false },
        { "just short of a tenth more after", 2000, 1099, false },
        { "a tenth more on both sides", 1100, 1100, true },
        { "the program's two seconds", 2000, 2000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedModem line;
        ASSERT_TRUE(line.modem.Carrying());
        line.Send("data");
        line.Wait(c.before);
        line.Send("+++");
        line.Wait(c.after);
        line.Send("ATH0\r");
        line.Wait(2000);
        EXPECT_EQ(line.host.toLine.find("OK") != std::string::npos, c.heard) << line.host.toLine;
        EXPECT_EQ(line.modem.CallUp(), !c.heard);
        // Not heard, the escape and the command went down the line to the far end.
        EXPECT_EQ(line.host.passedOn, c.heard ? "data" : "data+++ATH0\r");
    }
}

// The three pluses must follow each other within the guard time.
TEST(HayesModemGuardTest, PlusesSpreadOverMoreThanTheGuardAreData)
{
    ConnectedModem line;
    line.Wait(2000);
    line.Send("++");
    line.Wait(1500);
    line.Send("+");
    line.Wait(2000);
    EXPECT_EQ(line.host.toLine, "");
    EXPECT_TRUE(line.modem.Carrying());
    EXPECT_EQ(line.host.passedOn, "+++");
}

} // namespace

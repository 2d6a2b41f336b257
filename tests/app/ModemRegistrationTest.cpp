#include "PageSheet.h"
#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "comms/CommDevice.h"
#include "comms/LineService.h"
#include "elements/CtryDialerWind.h"
#include "elements/NimCombo.h"
#include "elements/NimEdit.h"
#include "elements/NimRegPage.h"
#include "peers/CommandRecord.h"
#include "peers/PeerProcess.h"
#include "peers/ScaledTime.h"
#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/SpecialPaths.h"
#include "progress/DialogControl.h"
#include "progress/DialogStaticDisplayer.h"
#include "progress/StatusDialog.h"
#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "reminders/RegStatusWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::Click;
using testsupport::Current;
using testsupport::Type;

// The program's clock and pauses and the simulated line all run ten times as fast.
constexpr double kFactor = 0.1;
// Fixed at compile time but tested with plain if statements, so both branches of every test must
// compile in either edition.
constexpr bool kInternational = std::string_view(BREVANT_EDITION) == "intl";

// The peer records the number without its dashes, so this one is looked up as "dial 18005550142".
const char* const kTollFree = "1-800-555-0142";

using testsupport::CommandRecord;

Bytes SetField(const char* tag, const std::string& value)
{
    return CommandRecord("SETF", std::string(tag, 4) + char(value.size()) + value);
}
Bytes ScriptText(const std::string& text)
{
    return CommandRecord("TCMD", std::string(4, '\0') + text + '\0');
}
std::string Hex(std::initializer_list<Bytes> records)
{
    QByteArray all;
    for (const Bytes& record : records)
        all.append(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
    return all.toHex().toStdString();
}

std::string Text(const Bytes& bytes)
{
    // Zero bytes inside the data are kept, so an expected value with a zero in it needs an
    // explicit length, as in std::string("TYPE:Register\0", 14).
    return std::string(bytes.begin(), bytes.end());
}

// The payload of a finished packet, as the server logs what it accepted.
Bytes PayloadOf(const Packet& packet)
{
    // The packet must already have its header and check bytes, or the two ends of this range would
    // cross.
    return Bytes(
        packet.data() + Packet::kHeaderSize, packet.data() + packet.length() - Packet::kCheckSize);
}

// What the progress dialog has painted, as it paints it: each text and icon of its labels,
// and the moment the dialog went from the screen.
class PaintRecorder : public QObject {
public:
    struct Painted {
        std::string what;
        // Read from the program's own clock, so differences between two entries are in simulated
        // milliseconds.
        std::int64_t at;
    };
    // A filter on the application object sees the events of every widget, so dialogs the wizard
    // creates deep inside a session are caught without the test knowing of them.
    PaintRecorder() { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    std::vector<Painted> painted;

    // Gives the first entry with this text, so a time taken from it is when the text first
    // appeared since the list was last emptied. The pointer goes stale as soon as painted grows or
    // is cleared.
    const Painted* Find(const std::string& what) const
    {
        for (const Painted& p : painted) {
            if (p.what == what)
                return &p;
        }
        return nullptr;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Painted& p : painted)
            texts.push_back(p.what);
        return texts;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(target);
        // The cast works only while the StatusDialog part of the object is alive. Events sent
        // later in its destruction pass by here, and the destroyed signal below stands in for
        // them.
        auto* dialog = widget ? dynamic_cast<StatusDialog*>(widget->window()) : nullptr;
        if (!dialog)
            return false;
        // The set limits each dialog to one destroyed connection. Taking the entry out again on
        // destruction lets a later dialog at the same address be connected anew.
        if (!m_dialogs.contains(dialog)) {
            m_dialogs.insert(dialog);
            // A dialog may go with its owner's clean-up rather than be hidden first.
            connect(dialog, &QObject::destroyed, this, [this, dialog] {
                m_dialogs.remove(dialog);
                Note("hidden");
            });
        }
        // Children get Hide events of their own, so only the one sent to the dialog itself counts.
        if (event->type() == QEvent::Hide && widget == dialog) {
            Note("hidden");
        } else if (event->type() == QEvent::Paint) {
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                // A picture has no text to record, so it is noted by its iconId property, for
                // example "icon 2014". Labels with neither picture nor text leave no entry.
                if (!label->pixmap().isNull())
                    Note("icon " + label->property("iconId").toString().toStdString());
                else if (!label->text().isEmpty())
                    Note(label->text().toStdString());
            }
        }
        // False lets the event go on to its widget, so the recording does not change what the
        // dialog does.
        return false;
    }

private:
    QSet<QObject*> m_dialogs;

    void Note(std::string what)
    {
        // Line ends are cut off just as the fixture does for its status lines, so that the two
        // lists can be compared by equality.
        while (!what.empty() && (what.back() == '\n' || what.back() == '\r'))
            what.pop_back();
        // Repaints of the same thing in a row make one entry and keep the first time: A, A, B, A
        // is stored as A, B, A. A dialog that is hidden and then destroyed likewise leaves one
        // "hidden" if nothing is painted in between.
        if (painted.empty() || painted.back().what != what)
            painted.push_back({ what, platform::Clock::Milliseconds() });
    }
};

// The real window, noting the record each session is given.
class RecordingWindow : public RegWind {
public:
    using RegWind::RegWind;
    FieldList lastRecord;
    bool RunModemSession(FieldList& record) override
    {
        // Noted before the session starts, because the session gets the record by non-const
        // reference and could change it.
        lastRecord = record;
        return RegWind::RunModemSession(record);
    }
};

class RecordingHost : public WizardHost {
public:
    RegWind* CreateWindow(const ElementLine& line, PageScriptMgr& mgr) override
    {
        return new RecordingWindow(line, &mgr);
    }
};

// The shipped wizard with its real channels; only the line is simulated.
class ModemRegistrationTest : public testsupport::ShippedWizard<RecordingHost> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        time.emplace(Factor());
        DialogStaticDisplayer::SetOutputObserver([this](std::string_view text) {
            std::string line(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (!line.empty()) {
                shown.push_back(line);
                shownAt.push_back(time->Elapsed());
            }
        });
    }
    void TearDown() override
    {
        DialogStaticDisplayer::SetOutputObserver({});
        peer.reset();
        time.reset();
        ShippedWizard::TearDown();
    }

    void StartPeer(QStringList args)
    {
        // The modem keeps a Hayes modem's own guard time, so the hang-up must be heard as by one.
        args = QStringList { "--modem", "--time-factor", QString::number(Factor()), "--dial-delay",
            "200", "--start-delay", "300" }
            + args;
        peer = std::make_unique<peers::PeerProcess>(args);
        ASSERT_TRUE(peer->Start());
        EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, peer->SlavePath()));
    }

    // The modem page with the number to call in place. The international dialer starts on
    // the toll-free line; the United States page takes the number typed.
    void ReachModemPage(const char* number)
    {
        testsupport::GoToSendingPage(window);
        if (!kInternational)
            Type(window, "_CAL", number);
    }

    bool Register()
    {
        // The session is over when the click returns, so the result can be read at once. Timers
        // set beforehand fire during the click, which is how the tests press Cancel.
        Click(window, "-CBT");
        return window->LastResult() == RegStatusWriter::kModem;
    }

    std::string StoredStatus() const
    {
        // Only the first character is compared: "M" after a registration by modem, "F" after a
        // failure. With nothing stored the result is an empty string.
        return platform::Profile::ReadString(RegStatusWriter::StatusKey("LDGL")).substr(0, 1);
    }

    bool Shown(const std::string& text) const
    {
        // Matches a whole status line without its line ends, not a part of one.
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }

    // Used for both the program's clock and the peer's --time-factor; if the two differed, waits
    // on one side would no longer fit the other.
    virtual double Factor() const { return kFactor; }

    // When a text was first shown, in simulated milliseconds; none when it never was.
    std::optional<std::int64_t> ShownAt(const std::string& text) const
    {
        const auto found = std::find(shown.begin(), shown.end(), text);
        if (found == shown.end())
            return std::nullopt;
        // Right only while shown and shownAt are emptied together. Tests that clear shown alone
        // must not ask for times.
        return shownAt[static_cast<std::size_t>(found - shown.begin())];
    }

    // Presses the progress dialog's Cancel button.
    static void PressCancel()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<StatusDialog*>(top)) {
                // Clicks every button in the dialog, so it presses Cancel alone only as long as
                // Cancel is the dialog's one button. Without a dialog on hand nothing happens.
                for (auto* button : dialog->findChildren<QAbstractButton*>())
                    button->click();
            }
        }
    }

    // Empty outside SetUp and TearDown, so Elapsed() may be called only between them.
    std::optional<peers::ScaledTime> time;
    std::unique_ptr<peers::PeerProcess> peer;
    std::vector<std::string> shown;
    std::vector<std::int64_t> shownAt;

    // Every text of the status line was painted, and the last one stayed up for at least
    // the tenths given before the dialog went (simulated time, to the clock's tick); when
    // from is given, the tenths count from when that text was painted.
    void ExpectPaintedAndKeptUp(int lastTenths, const char* from = nullptr)
    {
        for (const std::string& text : shown)
            EXPECT_NE(paints.Find(text), nullptr)
                << text << " never painted; painted " << testing::PrintToString(paints.Texts());
        ASSERT_FALSE(shown.empty());
        const PaintRecorder::Painted* last = paints.Find(shown.back());
        const PaintRecorder::Painted* hidden = paints.Find("hidden");
        ASSERT_NE(last, nullptr);
        ASSERT_NE(hidden, nullptr);
        const PaintRecorder::Painted* start = from ? paints.Find(from) : last;
        ASSERT_NE(start, nullptr) << from;
        EXPECT_GE(hidden->at - start->at, static_cast<std::int64_t>(lastTenths * 100 * 0.95))
            << shown.back();
    }

    // A fixture member, so it is watching before SetUp builds the wizard and still there while
    // TearDown takes it apart.
    PaintRecorder paints;
};

TEST_F(ModemRegistrationTest, ADirectCallSendsTheRegistrationAndActsOnTheReply)
{
    const std::string reply = kInternational
        ? Hex({ ScriptText(">CAPTION -SRV 24 300 300 16 Received by the service") })
        : Hex({ SetField("dlpr", "9,"), CommandRecord("SHOF", "_CAL") });
    StartPeer({ "--reply-hex", QString::fromStdString(reply) });
    ReachModemPage(kTollFree);
    if (!kInternational)
        Current<NimEdit>(window, "_CAL")->hide();
    NimRegPage* modemPage = window->CurrentPage();

    ASSERT_TRUE(Register()) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(peer->WaitDone(10000), "ok");
    peer->Stop();

    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_EQ(StoredStatus(), "M");
    EXPECT_TRUE(window->ExchangeDone());
    EXPECT_FALSE(window->UseX25());
    EXPECT_EQ(peer->Count("pad"), 0);
    EXPECT_EQ(peer->Count("dial 18005550142"), 1);

    // Kind, product headers and user fields, byte for byte; no '_' field goes out.
    const std::vector<Bytes> payloads = peer->Payloads("in-data");
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(Text(payloads[0]), std::string("TYPE:Register\0", 14));
    EXPECT_EQ(payloads[1], PayloadOf(*window->ProductPacket()));
    Packet expected;
    expected.StartPacket(Packet::kData);
    WriteFields(&expected, &dynamic_cast<RecordingWindow*>(window)->lastRecord, kSkipUnderscore);
    expected.FinishPacket();
    EXPECT_EQ(payloads[2], PayloadOf(expected));
    EXPECT_NE(Text(payloads[2]).find("LNAM:Lovelace"), std::string::npos);
    EXPECT_EQ(Text(payloads[2]).find("_CAL"), std::string::npos);
    EXPECT_NE(Text(payloads[2]).find(";MTH:;MDR"), std::string::npos);

    // The vendor's review sheet shows, for its example, the very record this call sent.
    QTemporaryDir sheet;
    QProcess checker;
    checker.start(BREVANT_CHECK_PROGRAM, { "--sheet", sheet.path() });
    ASSERT_TRUE(checker.waitForFinished(120000));
    ASSERT_EQ(checker.exitCode(), 0) << checker.readAllStandardError().toStdString();
    QFile fields(sheet.path() + "/fields.md");
    ASSERT_TRUE(fields.open(QIODevice::ReadOnly));
    std::vector<std::string> sheetRecord = check::ReadSheetRecord(fields.readAll().toStdString());
    ASSERT_EQ(sheetRecord.size(), payloads.size());
    // The sheet walks the shipped vendor values, whose server puts the internet method first;
    // the record is otherwise the same whichever line carries it.
    ASSERT_EQ(sheetRecord[2].find(";MTH:;MDR"), std::string::npos);
    const std::string::size_type method = sheetRecord[2].find(";MTH:;NET");
    ASSERT_NE(method, std::string::npos);
    sheetRecord[2].replace(method, 9, ";MTH:;MDR");
    for (std::size_t i = 0; i < payloads.size(); ++i)
        EXPECT_EQ(sheetRecord[i], Text(payloads[i])) << "packet " << i + 1;

    if (kInternational) {
        EXPECT_NE(modemPage->FindByTag(FieldTag(std::string_view("-SRV"))), nullptr);
    } else {
        auto* prefix
            = dynamic_cast<NimEdit*>(modemPage->FindByTag(FieldTag(std::string_view("dlpr"))));
        ASSERT_NE(prefix, nullptr);
        EXPECT_EQ(prefix->GetText(), "9,");
        EXPECT_FALSE(
            modemPage->FindByTag(FieldTag(std::string_view("_CAL")))->Window()->isHidden());
    }

    // The entries are kept for the next run.
    QFile data(platform::SpecialPaths::dataDir() + "/Brevant.dat");
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_TRUE(data.readAll().contains("Lovelace"));
}

TEST_F(ModemRegistrationTest, ASecondSessionInTheSameRunIsAnOrder)
{
    StartPeer({});
    ReachModemPage(kTollFree);
    ASSERT_TRUE(Register());
    peer->Stop();
    EXPECT_EQ(Text(peer->Payloads("in-data").at(0)), std::string("TYPE:Register\0", 14));

    StartPeer({});
    // Success left the window on page 5, so it must go back before the send button can be clicked
    // again. The new peer starts its own record, so payload 0 below belongs to the second session.
    window->GotoPage(4);
    ASSERT_TRUE(Register());
    peer->Stop();
    EXPECT_EQ(Text(peer->Payloads("in-data").at(0)), std::string("TYPE:Order\0", 11));
}

TEST_F(ModemRegistrationTest, ServerCommandsMoveThePageOrDoNothing)
{
    // A reply that moves the page leaves the registration incomplete, on the page it chose.
    struct Case {
        const char* word;
        int page;
    };
    // The send page of the internet method does not apply without a server: NSCR passes it.
    for (const Case& c : { Case { "NSCR", testsupport::kThanksPage }, Case { "PSCR", 3 } }) {
        SCOPED_TRACE(c.word);
        StartPeer({ "--reply-hex", QString::fromStdString(Hex({ CommandRecord(c.word, "") })) });
        if (window->CurrentPageIndex() != 4)
            ReachModemPage(kTollFree);
        Click(window, "-CBT");
        peer->Stop();
        EXPECT_EQ(window->CurrentPageIndex(), c.page);
        EXPECT_TRUE(window->ServerMovedPage());
        EXPECT_TRUE(window->ExchangeDone());
        window->GotoPage(4);
    }

    // An empty reply carries out nothing and the registration is complete.
    StartPeer({ "--reply-hex", "" });
    EXPECT_TRUE(Register());
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_FALSE(window->ServerMovedPage());
}

// The international dialer set to a city's first access number of the X.25 network.
void ChooseCountry(RegWind* window, const char* country)
{
    auto* dialer = Current<CtryDialerWind>(window, "_CAL");
    ASSERT_NE(dialer, nullptr);
    NimCombo* list = dialer->CountryList();
    const int index = list->findText(QString::fromLatin1(country));
    ASSERT_GE(index, 0) << country;
    list->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so it is emitted by hand for the dialer to react.
    emit list->activated(index);
}

class X25RegistrationTest : public ModemRegistrationTest {
protected:
    // The logon's waits are many and long; nothing here measures them.
    double Factor() const override { return kFactor / 2; }
    void SetUp() override
    {
        // The skip returns from SetUp before the wizard is built, and GoogleTest then leaves out
        // the test body.
        if (!kInternational)
            GTEST_SKIP() << "only the international edition calls through the network";
        ModemRegistrationTest::SetUp();
    }
};

TEST_F(X25RegistrationTest, AnAccessNumberLogsOnToTheNetworkFirst)
{
    StartPeer({ "--pad" });
    testsupport::GoToSendingPage(window);
    ChooseCountry(window, "France");
    EXPECT_EQ(Current<CtryDialerWind>(window, "_CAL")->GetValueText(), "(33) 1 555-0110");

    ASSERT_TRUE(Register()) << (shown.empty() ? "" : shown.back());
    peer->Stop();
    EXPECT_TRUE(window->UseX25());
    EXPECT_EQ(peer->Count("dial 3315550110"), 1);
    EXPECT_GE(peer->Count("pad-in NUI 46V81Q07"), 1);
    EXPECT_GE(peer->Count("pad-in 311061755014"), 1);
    const std::vector<Bytes> payloads = peer->Payloads("in-data");
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(Text(payloads[0]), std::string("TYPE:Register\0", 14));
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_EQ(StoredStatus(), "M");
}

TEST_F(X25RegistrationTest, ALogonThatFailsAtAnyAnswerEndsTheCall)
{
    testsupport::GoToSendingPage(window);
    ChooseCountry(window, "France");
    // Each round leaves out one of the network's answers. The country is chosen once, because a
    // failed session stays on page 4 with the choice in place.
    for (const char* omitted : { "banner", "prompt", "active", "connected" }) {
        SCOPED_TRACE(omitted);
        shown.clear();
        StartPeer({ "--pad", "--pad-omit", omitted });
        EXPECT_FALSE(Register());
        EXPECT_EQ(StoredStatus(), "F");
        EXPECT_EQ(window->CurrentPageIndex(), 4);
        // Guards the look at the last line but one just below.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2], "X25");
        EXPECT_EQ(shown.back(), "X25 Connection failed");
        ExpectPaintedAndKeptUp(20);
        EXPECT_NE(paints.Find("icon 2016"), nullptr) << "connected";
        // Emptied only after the checks, so that the next round does not find this round's texts
        // and "hidden" as its first matches.
        paints.painted.clear();
        peer->Stop();
        // The logon comes before the exchange, so when it fails no registration data may have
        // reached the far end.
        EXPECT_TRUE(peer->Payloads("in-data").empty());
    }
    StartPeer({ "--pad" });
    EXPECT_TRUE(Register());
}

TEST_F(X25RegistrationTest, TheDiagnosticFileKeepsTheSecretsOut)
{
    StartPeer({ "--pad" });
    testsupport::GoToSendingPage(window);
    window->GotoPage(1);
    // The first name "modemdump" is what makes this run write ModemDump.txt, so it is typed in on
    // page 1 before going on to the modem page.
    Type(window, "FNAM", "modemdump");
    window->GotoPage(4);
    ChooseCountry(window, "France");
    ASSERT_TRUE(Register());

    QFile dump(QDir::current().filePath("ModemDump.txt"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    // These two show that the file really covers this logon; without them an empty dump would pass
    // the search for secrets.
    EXPECT_TRUE(text.contains("Starting X25 logon"));
    EXPECT_TRUE(text.contains("Got the indirect string (803,2)=(hidden)"));
    for (const char* secret : { "46V81Q07", "73R25N94", "b[eJzaDu", "a^a@~~Mv" })
        EXPECT_FALSE(text.contains(secret)) << secret;
}

TEST_F(ModemRegistrationTest, AChatteringLineEndsTheSessionInTime)
{
    struct Case {
        const char* name;
        const char* lineRate;
        // The far end gives up after so many bytes: without limits of its own the session
        // would run until then.
        const char* bytesOut;
        bool cancel;
    };
    // Slower than a drain reads, so the line is never found empty between two reads.
    const Case cases[] = {
        { "noise at 2400 bit/s", "2400", "6000", false },
        { "Cancel in the noise", "2400", "6000", true },
    };
    ReachModemPage(kTollFree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are emptied together because this test asks ShownAt for times.
        shown.clear();
        shownAt.clear();
        // At 2400 bit/s, 6000 bytes of at least eight bits take 20 simulated seconds or more. That
        // is beyond the 15 allowed below, so the session's own limit has to end it first.
        StartPeer({ "--chatter", "--no-server", "--line-rate", c.lineRate, "--hangup-after-out",
            c.bytesOut });
        std::optional<std::int64_t> pressedAt;
        auto* timer = new QTimer(window);
        if (c.cancel) {
            QObject::connect(timer, &QTimer::timeout, [&] {
                const std::optional<std::int64_t> connected = ShownAt("Connected");
                // Presses once, and not until three simulated seconds after the connection, when
                // the session is in the middle of the noise.
                if (pressedAt || !connected || time->Elapsed() < *connected + 3000)
                    return;
                // Set before the click, so that a timer tick arriving while the click is handled
                // cannot press a second time.
                pressedAt = time->Elapsed();
                PressCancel();
            });
            // Qt's timer runs in real time, so 5 ms here are about 50 simulated ones.
            timer->start(5);
        }
        EXPECT_FALSE(Register());
        // The timer's function refers to variables of this round, so it must not outlive them.
        delete timer;
        peer->Stop();
        EXPECT_EQ(peer->Count("hangup after"), 0) << "the far end ended the session";
        const std::optional<std::int64_t> connected = ShownAt("Connected");
        ASSERT_TRUE(connected);
        if (c.cancel) {
            ASSERT_TRUE(pressedAt);
            const std::optional<std::int64_t> cancelled = ShownAt("Connection Cancelled");
            ASSERT_TRUE(cancelled) << testing::PrintToString(shown);
            // Heard within a second; the button's own "Cancelled" holds the status line for
            // its 1.5 seconds before the session's text replaces it.
            EXPECT_TRUE(ShownAt("Cancelled"));
            EXPECT_LE(*cancelled - *pressedAt, 1000 + 1500);
        } else {
            const std::optional<std::int64_t> failed = ShownAt("Connection failed");
            ASSERT_TRUE(failed) << testing::PrintToString(shown);
            EXPECT_LE(*failed - *connected, 15000);
        }
        EXPECT_EQ(StoredStatus(), "F");
        // The line must be hung up exactly once, also when the session ends in the middle of
        // incoming data.
        EXPECT_EQ(peer->Count("modem on-hook"), 1);
    }
}

// Cases are written as plain value lists in this order, so a new field belongs at the end with a
// default, or the existing lists would shift.
struct FailureCase {
    const char* name;
    QStringList peerArgs;
    // All of these must have been shown, in any order, but the last one must also be the final
    // status line. The list may not be empty.
    std::vector<std::string> messages;
    // Presses Cancel once this text is on the status line.
    const char* cancelOn = nullptr;
    // How long the last text stays on screen, in tenths.
    int lastTenths = 35;
    // No modem configured at all.
    bool noLine = false;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FailureCase;
// failures then print the name rather than raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter comes in through WithParamInterface because the fixture already derives from
// testing::Test, and TestWithParam would add that base a second time.
class ModemFailureTest : public ModemRegistrationTest,
                         public testing::WithParamInterface<FailureCase> { };

TEST_P(ModemFailureTest, EndsWithItsMessageAndTheNextAttemptWorks)
{
    const FailureCase& c = GetParam();
    if (!c.noLine)
        StartPeer(c.peerArgs);
    ReachModemPage(kTollFree);
    if (c.cancelOn) {
        auto* timer = new QTimer(window);
        QObject::connect(timer, &QTimer::timeout, [this, c] {
            if (shown.empty() || shown.back() != c.cancelOn)
                return;
            PressCancel();
        });
        timer->start(20);
    }
    EXPECT_FALSE(Register());
    EXPECT_EQ(window->LastResult(), RegStatusWriter::kFailed);
    EXPECT_EQ(StoredStatus(), "F");
    EXPECT_EQ(window->CurrentPageIndex(), 4);
    EXPECT_FALSE(window->ExchangeDone());
    EXPECT_TRUE(window->isEnabled());
    for (const std::string& message : c.messages)
        EXPECT_TRUE(Shown(message)) << message << " among " << testing::PrintToString(shown);
    // A hang-up that outlasts the cancel message's time is shown as such after it.
    std::vector<std::string> ending = shown;
    if (c.cancelOn && ending.size() > 1 && ending.back() == "Hanging up")
        ending.pop_back();
    EXPECT_EQ(ending.back(), c.messages.back());
    if (c.noLine) {
        // No settings dialog exists: the text names the setting and its file.
        EXPECT_TRUE(Shown("No modem is set up: give the setting Modem/Device in "
            + platform::Profile::FilePath().toStdString()
            + " the modem's port, such as /dev/ttyS0."))
            << testing::PrintToString(shown);
    }
    // A cancel's hold counts from the press, which the dialog answers with "Cancelled".
    ExpectPaintedAndKeptUp(c.lastTenths, c.cancelOn ? "Cancelled" : nullptr);
    if (c.cancelOn) {
        const PaintRecorder::Painted* pressed = paints.Find("Cancelled");
        const PaintRecorder::Painted* hidden = paints.Find("hidden");
        ASSERT_TRUE(pressed && hidden);
        EXPECT_LE(hidden->at - pressed->at, static_cast<std::int64_t>(c.lastTenths * 100 * 1.25))
            << "the dialog stayed too long after Cancel";
    }
    EXPECT_NE(paints.Find("icon 2014"), nullptr) << "dialling";
    peer.reset();
    qDeleteAll(window->findChildren<QTimer*>());

    shown.clear();
    StartPeer({});
    EXPECT_TRUE(Register()) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_EQ(StoredStatus(), "M");
}

// The program's real pauses; a grab that is due runs at the start of the next one, once what
// was set on screen has been painted and before the program moves on, however slow the machine.
class GrabInPause final : public platform::PauseService {
public:
    void Arm(std::function<void()> grab) { m_grab = std::move(grab); }
    bool Armed() const { return static_cast<bool>(m_grab); }
    bool Grabbed() const { return m_grabbed; }

    void Sleep(std::int64_t ms) override
    {
        if (m_grab) {
            std::exchange(m_grab, {})();
            m_grabbed = true;
        }
        platform::PauseService::Real().Sleep(ms);
    }
    std::int64_t Length(std::int64_t ms) override
    {
        return platform::PauseService::Real().Length(ms);
    }

private:
    std::function<void()> m_grab;
    bool m_grabbed = false;
};

// On a real X server (the xcb platform): what the screen itself shows of the progress dialog
// while the failure text is up, grabbed from the server by another program during the pause.
class ModemScreenTest : public ModemRegistrationTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs a real X server; run under screen/xvfb-run.sh";
        ModemRegistrationTest::SetUp();
    }
    void TearDown() override
    {
        // Before the scaled time it took the place of goes.
        usePauses.reset();
        ModemRegistrationTest::TearDown();
    }
    // Real time: the program's own pauses, with the failure text up during one of them.
    double Factor() const override { return 1.0; }

    std::optional<GrabInPause> pauses;
    std::optional<platform::ScopedService<platform::PauseService>> usePauses;
};

// The share of pixels of the rectangle that differ noticeably between two images.
double ShareChanged(const QImage& a, const QImage& b, const QRect& rect)
{
    int changed = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // Adds one for a pixel whose three channel differences sum to more than 48: 16 on each
            // channel is 48 and does not count, 17 on each is 51 and does.
            changed += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green())
                    + std::abs(p.blue() - q.blue())
                > 48;
        }
    }
    // The rectangle must not be empty and must lie inside both images. In one of 200 pixels, 5
    // changed ones give 0.025.
    return double(changed) / (rect.width() * rect.height());
}

// The progress dialog as Qt draws it with the text on its status line.
QImage Rendered(QWidget* parent, const char* text)
{
    StatusDialog dialog(2011, parent);
    EXPECT_TRUE(dialog.CreateDialog());
    dialog.SetIcon(2013, 2014);
    if (DialogStaticDisplayer* status = dialog.CreateStatusDisplayer(2012))
        status->WriteString(text, false);
    return dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(ModemScreenTest, TheFailureTextIsOnTheScreenWhileItIsUp)
{
    struct Case {
        const char* name;
        QStringList peerArgs;
        const char* failure;
        const char* cancelOn;
    };
    const Case cases[] = { { "busy", { "--dial-default", "BUSY" }, "Connection failed", nullptr },
        { "cancelled", { "--dial-delay", "20000" }, "Connection Cancelled", "Dialing Call" } };
    const QString folder = QStringLiteral(BREVANT_PAGES_OUTPUT "/") + BREVANT_EDITION;
    ASSERT_TRUE(QDir().mkpath(folder));
    ReachModemPage(kTollFree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        StartPeer(c.peerArgs);
        const QString png = QString("%1/progress-%2.png").arg(folder, c.name);
        QFile::remove(png);
        usePauses.reset();
        pauses.emplace();
        usePauses.emplace(*pauses);
        DialogStaticDisplayer::SetOutputObserver([&](std::string_view text) {
            shown.emplace_back(text);
            if (text != c.failure || pauses->Armed() || pauses->Grabbed())
                return;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (dynamic_cast<StatusDialog*>(top)) {
                    const QString id = QString::number(top->winId());
                    pauses->Arm([id, png] {
                        QProcess::execute("python3",
                            { QStringLiteral(BREVANT_SOURCE_DIR "/tests/app/screen/grab-window.py"),
                                id, png });
                    });
                    break;
                }
            }
        });
        if (c.cancelOn) {
            auto* timer = new QTimer(window);
            QObject::connect(timer, &QTimer::timeout, [this, c] {
                if (shown.empty() || shown.back() != c.cancelOn)
                    return;
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* dialog = dynamic_cast<StatusDialog*>(top)) {
                        for (auto* button : dialog->findChildren<QAbstractButton*>())
                            button->click();
                    }
                }
            });
            timer->start(20);
        }
        EXPECT_FALSE(Register());
        DialogStaticDisplayer::SetOutputObserver({});
        qDeleteAll(window->findChildren<QTimer*>());
        ASSERT_TRUE(pauses->Grabbed()) << "the failure was never shown during a pause";
        peer.reset();

        QImage onScreen(png);
        ASSERT_FALSE(onScreen.isNull()) << png.toStdString();
        onScreen = onScreen.convertToFormat(QImage::Format_RGB32);
        const QImage failure = Rendered(window, c.failure);
        const QImage before = Rendered(window, "Dialing Call");
        ASSERT_EQ(onScreen.size(), failure.size());
        StatusDialog probe(2011, window);
        EXPECT_TRUE(probe.CreateDialog());
        const QRect line = FindDialogControl(&probe, 2012)->geometry();
        EXPECT_LT(ShareChanged(onScreen, failure, line), 0.02);
        EXPECT_GT(ShareChanged(onScreen, before, line), 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Modem, ModemFailureTest,
    testing::Values(FailureCase { "Busy", { "--dial-default", "BUSY" },
                        { "Line is busy", "Connection failed" } },
        FailureCase { "NoAnswer", { "--dial-default", "NOANSWER" },
            { "Disconnected: No Answer", "Connection failed" } },
        FailureCase { "CancelWhileDialling", { "--dial-delay", "20000" },
            { "Connection Cancelled" }, "Dialing Call" },
        FailureCase { "CancelWhileSending", { "--line-rate", "300" },
            { "Sending your information", "Connection Cancelled" }, "Sending your information" },
        FailureCase { "HangUpInTheExchange", { "--hangup-after-in", "40" }, { "Connection failed" },
            nullptr, 15 },
        FailureCase { "NoLine", {}, { "Connection failed" }, nullptr, 35, true }),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

} // namespace

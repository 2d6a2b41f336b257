#include "session/ModemSession.h"

#include "comms/CommDevice.h"
#include "comms/Displayer.h"
#include "comms/Dumper.h"
#include "comms/FileDisplayer.h"
#include "comms/TapiHayes.h"
#include "comms/X25.h"
#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/VendorSettings.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"
#include "protocol/PacketExchanger.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "record/FieldList.h"
#include "script/NimStringTable.h"
#include "session/SessionWindow.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kStatusTemplate = 2011;
constexpr int kStatusText = 2012;
constexpr int kStatusIcon = 2013;
constexpr int kIconIdle = 2021;
constexpr int kIconDialing = 2014;
constexpr int kIconConnected = 2016;
constexpr int kIconNetwork = 2035;
constexpr int kIconSendFirst = 2017;
constexpr int kIconSendLast = 2018;
constexpr int kIconReceiveFirst = 2019;
constexpr int kIconReceiveLast = 2020;
constexpr std::uint16_t kStatusMinTenths = 15;
constexpr std::size_t kMaxNumberDigits = 40;
constexpr int kFlushLimit = 1000;
// The first two bytes of every frame.
constexpr std::string_view kFrameStart("\x01\x00", 2);

// Entries of the window's string table "RGWN" the status line shows.
constexpr int kCheckingText = 1;
constexpr int kSendingProductText = 3;
constexpr int kSendingFieldsText = 4;
constexpr int kReceivingText = 5;
constexpr int kFailedText = 6;
constexpr int kCancelledText = 12;
constexpr int kHangingUpText = 35;
constexpr int kLineDroppedText = 36;
// How long a failed dial, or a cancel, stays on the dialog; a cancel counts from the press.
constexpr int kEndHoldTenths = 35;
constexpr int kX25FailHoldTenths = 20;
// A cancelled hang-up is cut this much before the hold ends, so that the line is closed by then
// and the dialog ends on the cancel, not on a "Hanging up" shown for an instant.
constexpr std::int64_t kHangUpMarginMs = 100;

const FieldTag kDeviceTag(std::string_view("CmDv"));
const FieldTag kFirstNameTag(std::string_view("FNAM"));
const FieldTag kDialNumberTag(std::string_view("_CAL"));
const FieldTag kDialPrefixTag(std::string_view("dlpr"));
const FieldTag kKindTag(std::string_view("TYPE"));

constexpr std::string_view kDefaultDialSetting = "Modem/DefaultDialString";
constexpr std::string_view kDirectDigitsSetting = "Modem/DirectLineDigits";
constexpr std::string_view kDumpSwitch = "ModemDump";
constexpr std::string_view kDumpFile = "ModemDump.txt";

// Indexes of the server's command words in the command table.
constexpr std::int16_t kSetField = 0;
// An index not named in this group falls to the default case of ExecuteServerCommand and has no
// effect.
constexpr std::int16_t kHideField = 2;
constexpr std::int16_t kShowField = 4;
constexpr std::int16_t kNextScreen = 9;
constexpr std::int16_t kPreviousScreen = 10;
constexpr std::int16_t kScriptText = 22;

// The sizes are compared first because std::equal takes no end for b and would read past a shorter
// one. The casts keep negative char values away from std::tolower, where they are undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

// Reads exactly four bytes and needs no terminator; the caller must have checked that they lie
// within the record.
FieldTag TagAt(const std::uint8_t* bytes)
{
    return FieldTag(std::string_view(reinterpret_cast<const char*>(bytes), 4));
}

// The status line at the end of a call. Its texts wait for the line's interval without holding
// up the hang-up: each goes up at the first step once the line allows it.
class EndingStatus {
public:
    EndingStatus(Displayer* line, SessionProgress& dialog, const ModemSession::EndHold& hold)
        : m_line(line)
        , m_dialog(dialog)
        , m_hold(hold)
        , m_until(hold.until)
    {
    }

    void Show(std::string text, bool failure)
    {
        m_pending = std::move(text);
        m_pendingFailure = failure;
        Step();
    }
    // Puts up what waits when the line allows it; past the hold, says the hang-up goes on.
    void Step()
    {
        const std::int64_t now = platform::Clock::Milliseconds();
        if (!m_pending.empty() && (!m_line || now >= m_line->ReadyAt())) {
            if (m_line)
                m_line->WriteString(m_pending, true);
            if (m_pendingFailure)
                m_dialog.AnnounceFailure();
            m_noteShown = m_hangingUp;
            m_pending.clear();
            if (!m_until)
                m_until = now + m_hold.tenths * 100;
        }
        if (m_lineOpen && !m_hangingUp && m_pending.empty() && m_until && now >= *m_until) {
            m_hangingUp = true;
            m_pending = HangingUpText();
            m_pendingFailure = false;
            Step();
        }
    }
    // The hang-up is over: a "Hanging up" not yet shown is no longer true.
    void LineClosed()
    {
        m_lineOpen = false;
        if (m_hangingUp)
            m_pending.clear();
    }
    bool HangingUpShown() const { return m_noteShown; }
    // Waits out the hold, and the text it holds, in steps short enough to follow both.
    void Finish()
    {
        for (;;) {
            Step();
            const std::int64_t now = platform::Clock::Milliseconds();
            std::int64_t next = m_until && m_pending.empty() ? *m_until : now + kStepMs;
            if (!m_pending.empty() && m_line)
                next = std::min(next, m_line->ReadyAt());
            if (m_pending.empty() && (!m_until || now >= *m_until))
                return;
            platform::Pause::Milliseconds(std::clamp<std::int64_t>(next - now, 1, kStepMs));
        }
    }

private:
    static constexpr std::int64_t kStepMs = 100;

    static std::string HangingUpText()
    {
        return ModemSession::StatusText(kHangingUpText, "Hanging up");
    }

    Displayer* m_line;
    SessionProgress& m_dialog;
    ModemSession::EndHold m_hold;
    std::optional<std::int64_t> m_until;
    std::string m_pending;
    bool m_pendingFailure = false;
    bool m_lineOpen = true;
    bool m_hangingUp = false;
    bool m_noteShown = false;
};

} // namespace

bool ModemSession::AsksForDiagnostics(const FieldList& fields)
{
    return EqualsIgnoringCase(fields.GetString(kFirstNameTag), kDumpSwitch);
}

std::string ModemSession::StatusText(int entry, const char* fallback)
{
    return LookupString(fallback, entry, "RGWN");
}

// Both references are kept, not copied, so the window and the field list must outlive the session.
ModemSession::ModemSession(SessionWindow& window, FieldList& fields)
    : m_window(window)
    , m_fields(fields)
{
}

// Judges the digits alone, dropping punctuation and any digit past the limit. "555-0100" has seven
// digits and gives false; "1-800-555-0100" becomes 18005550100 and is toll-free, so false;
// "1-212-555-0100" gives true unless it contains the configured direct line digits.
bool ModemSession::NeedsX25(std::string_view number)
{
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9' && digits.size() < kMaxNumberDigits)
            digits.push_back(c);
    }
    if (digits.size() <= 7)
        return false;
    // An empty setting must be ruled out, because find would match it in any number and no call
    // would use X.25. The direct digits may stand anywhere in the number.
    const std::string direct = platform::VendorSettings::Read(kDirectDigitsSetting);
    if (!direct.empty() && digits.find(direct) != std::string::npos)
        return false;
    for (std::string_view tollFree : { "1800", "1877", "1888" }) {
        // rfind with position 0 is a prefix test, so 1800 in the middle of a number does not
        // count.
        if (digits.rfind(tollFree, 0) == 0)
            return false;
    }
    return true;
}

std::unique_ptr<SessionProgress> ModemSession::OpenStatusDialog(
    SessionWindow& window, bool* cancelFlag, std::uint16_t minTenths, Displayer** status)
{
    *cancelFlag = false;
    std::unique_ptr<SessionProgress> dialog = window.OpenProgress(kStatusTemplate, cancelFlag);
    window.SetBusy(true);
    SetIdleCallback([view = dialog.get()] { view->Animate(); });
    *status = dialog->CreateStatusDisplayer(kStatusText);
    (*status)->SetClearFirst(true);
    (*status)->SetMinInterval(minTenths);
    dialog->SetIcon(kStatusIcon, kIconIdle);
    return dialog;
}

bool ModemSession::Run()
{
    bool result = true;

    // Preparation.
    Displayer* status = nullptr;
    std::unique_ptr<SessionProgress> dialog
        = OpenStatusDialog(m_window, &m_cancelRequested, kStatusMinTenths, &status);
    m_status = status;

    // Declared before the device, which may still log as it hangs up on destruction.
    FileDisplayer dumpFile;
    Dumper dumper(m_window.LogDisplayer());
    {
        TapiHayes device(m_fields.GetString(kDeviceTag));
        device.SetAbortFlag(&m_cancelRequested);
        device.SetStatusDisplayer(status);
        device.SetLogDisplayer(m_window.LogDisplayer());
        device.SetDumper(&dumper);
        PacketExchanger exchanger(false, &device);
        Packet packet;

        if (AsksForDiagnostics(m_fields)) {
            // Without its file the diagnostics stay in the window's log.
            if (dumpFile.OpenFile(kDumpFile)) {
                dumper.SetDisplayer(&dumpFile);
                device.SetLogDisplayer(&dumpFile);
            } else {
                qWarning("The diagnostic file %s could not be opened.", kDumpFile.data());
            }
            device.SetVerbose(1);
            m_window.Beep();
        }

        std::string number = platform::VendorSettings::Read(kDefaultDialSetting);
        if (std::string called = m_fields.GetString(kDialNumberTag); !called.empty())
            number = called;
        m_useX25 = NeedsX25(number);
        number = m_fields.GetString(kDialPrefixTag) + number;

        try {
            result = OpenAndDial(device, *dialog, number);
            if (result && m_useX25)
                result = LogOn(device, *dialog);
            if (result) {
                Exchange(device, *dialog, exchanger, packet, ModemTexts());
                HangUp(device, *dialog);
                ApplyServerCommands(packet);
            }
        } catch (const ExchangeFailure&) {
            Abandon(device, *dialog);
            result = false;
        }
        // The dialog and its status line go first; the device must not write to them after.
        device.SetStatusDisplayer(nullptr);
        m_status = nullptr;
    }

    // Clean-up.
    SetIdleCallback(std::function<void()>());
    dialog.reset();
    m_window.SetBusy(false);
    return result;
}

bool ModemSession::OpenAndDial(TapiHayes& device, SessionProgress& dialog, std::string_view number)
{
    device.ShowStatus(StatusText(kCheckingText, "Checking for modem"));
    dialog.SetIcon(kStatusIcon, kIconDialing);
    if (!device.DialNumber(number)) {
        if (m_cancelRequested)
            HangUpShowing(device, dialog, StatusText(kCancelledText, "Connection Cancelled"),
                CancelHold(dialog), false);
        else
            HangUpShowing(device, dialog, StatusText(kFailedText, "Connection failed"),
                { kEndHoldTenths, {} }, true);
        dialog.Hide();
        return false;
    }

    dialog.SetIcon(kStatusIcon, kIconConnected);
    device.Log("Before Flush");
    // Cancel is heard meanwhile; the flush then ends at once, so its result is the flush's.
    static_cast<void>(device.Idle(5));
    // A line that never falls quiet after CONNECT carries no exchange. The server may start
    // at once; its start packet ends the flush and is kept for the exchange.
    if (device.TossInputBefore(kFrameStart, 10, kFlushLimit) != 0)
        throw ExchangeFailure();
    device.Log("After Flush");
    return true;
}

bool ModemSession::LogOn(TapiHayes& device, SessionProgress& dialog)
{
    X25 logon(&device);
    if (logon.Logon() != 0) {
        // A cancel ends the call as it does in every other phase.
        if (m_cancelRequested)
            throw ExchangeFailure();
        device.ShowStatus("X25");
        HangUpShowing(device, dialog, StatusText(kFailedText, "X25 Connection failed"),
            { kX25FailHoldTenths, {} }, true);
        return false;
    }
    dialog.SetIcon(kStatusIcon, kIconNetwork);
    return true;
}

ModemSession::ExchangeTexts ModemSession::ModemTexts()
{
    return { StatusText(kSendingProductText, "Sending Product Info"),
        StatusText(kSendingFieldsText, "Sending your information"),
        StatusText(kReceivingText, "Receiving information") };
}

void ModemSession::Exchange(CommDevice& device, SessionProgress& dialog, PacketExchanger& exchanger,
    Packet& packet, const ExchangeTexts& texts)
{
    exchanger.StartExchange();
    device.Log("After Exchg");

    FieldList kind;
    kind.SetString(kKindTag, m_exchangeDone ? "Order" : "Register");
    packet.StartPacket(Packet::kData);
    std::vector<std::uint8_t> record;
    kind.Find(kKindTag)->AppendRecord(record);
    packet.Append(record.data(), static_cast<int>(record.size()));
    packet.FinishPacket();
    exchanger.SendPacket(packet);

    if (!texts.sendingProduct.empty())
        device.ShowStatus(texts.sendingProduct);
    dialog.StartAnimation(kStatusIcon, kIconSendFirst, kIconSendLast);
    if (m_productPacket)
        exchanger.SendPacket(*m_productPacket);

    packet.StartPacket(Packet::kData);
    WriteFields(&packet, &m_fields, kSkipUnderscore);
    packet.FinishPacket();
    if (!texts.sendingFields.empty())
        device.ShowStatus(texts.sendingFields);
    exchanger.SendPacket(packet);

    dialog.StartAnimation(kStatusIcon, kIconReceiveFirst, kIconReceiveLast);
    if (!texts.receiving.empty())
        device.ShowStatus(texts.receiving);
    exchanger.ReceivePacket(packet, true, false, 0);
}

void ModemSession::HangUp(TapiHayes& device, SessionProgress& dialog)
{
    dialog.StopAnimation(kIconDialing);
    // The last acknowledgement goes out meanwhile, and Cancel is heard; the hang-up follows
    // either way.
    static_cast<void>(device.Idle(20));
    device.ShowStatus(StatusText(kHangingUpText, "Hanging up"));
    HangUpShowing(device, dialog, {}, { 0, {} }, false);
    dialog.SetIcon(kStatusIcon, kIconIdle);
}

ModemSession::EndHold ModemSession::CancelHold(const SessionProgress& dialog)
{
    const std::int64_t pressed = dialog.CancelTime().value_or(platform::Clock::Milliseconds());
    return { kEndHoldTenths, pressed + kEndHoldTenths * 100 };
}

void ModemSession::HangUpShowing(TapiHayes& device, SessionProgress& dialog,
    const std::string& text, const EndHold& hold, bool failure)
{
    EndingStatus ending(m_status, dialog, hold);
    if (!text.empty())
        ending.Show(text, failure);
    // A cancel gives the hang-up no more than the cancel's own hold; after it the modem goes
    // on hook by DTR. A press during the hang-up counts from then.
    bool bounded = false;
    auto bound = [&] {
        if (bounded || !m_cancelRequested)
            return;
        bounded = true;
        device.LineManager().SetHangUpDeadline(*CancelHold(dialog).until - kHangUpMarginMs);
    };
    bound();
    SetIdleCallback([&] {
        dialog.Animate();
        bound();
        ending.Step();
    });
    device.HangUp();
    device.Close();
    device.LineManager().SetHangUpDeadline(std::nullopt);
    SetIdleCallback([view = &dialog] { view->Animate(); });
    ending.LineClosed();
    ending.Finish();
    if (failure && ending.HangingUpShown()) {
        // The dialog ends on what happened, not on the hang-up.
        device.ShowStatus(text);
        dialog.AnnounceFailure();
        DelayTenths(kStatusMinTenths);
    }
}

void ModemSession::ApplyServerCommands(Packet& packet)
{
    packet.setLength(0);
    std::uint8_t* command = nullptr;
    while (NextCommand(packet, command))
        ExecuteServerCommand(command, CommandRoom(packet, command));
    m_exchangeDone = true;
}

void ModemSession::Abandon(TapiHayes& device, SessionProgress& dialog)
{
    const bool dropped = device.LineDropped();
    device.SetCancelled(false);
    dialog.StopAnimation(0);
    if (m_cancelRequested) {
        HangUpShowing(device, dialog, StatusText(kCancelledText, "Connection Cancelled"),
            CancelHold(dialog), false);
        return;
    }
    // Left up at least as long as any status text, or the failure would go unread.
    HangUpShowing(device, dialog,
        dropped ? StatusText(kLineDroppedText, "Connection failed: the line dropped (NO CARRIER)")
                : StatusText(kFailedText, "Connection failed"),
        { kStatusMinTenths, {} }, true);
}

// A record holds the command word, a four-byte tag at kCommandHeadSize, and a value or text from
// kCommandIntegerOffset. A null record, or one too short for its head, is ignored before
// LookupCommand can read it.
void ModemSession::ExecuteServerCommand(const std::uint8_t* record, std::size_t room)
{
    if (!record || room < kCommandHeadSize)
        return;
    const std::int16_t index = LookupCommand(reinterpret_cast<const char*>(record));
    // Arguments are read only as far as the packet holds them, whatever the record claims.
    const std::size_t size = room;
    switch (index) {
    case kSetField: {
        if (size < kCommandIntegerOffset + 1)
            return;
        // The value begins with a length byte, cut to what the packet holds: a length of 200 with
        // 12 bytes left gives 12 characters. The size check above keeps the subtraction from
        // wrapping.
        std::size_t length = record[kCommandIntegerOffset];
        length = std::min(length, size - kCommandIntegerOffset - 1);
        const Field value(TagAt(record + kCommandHeadSize),
            std::string_view(
                reinterpret_cast<const char*>(record + kCommandIntegerOffset + 1), length));
        m_window.SetPageValue(value.GetTag(), value, 0);
        break;
    }
    case kHideField:
    case kShowField:
        if (size < kCommandIntegerOffset)
            return;
        m_window.ShowChild(TagAt(record + kCommandHeadSize), index == kShowField);
        break;
    case kNextScreen:
    case kPreviousScreen: {
        // The window may stay on its page, so the index is compared before and after, and only a
        // real move is marked as the server's.
        const int before = m_window.CurrentPageIndex();
        m_window.BroadcastEvent(index == kNextScreen ? kCmdNext : kCmdPrevious, 0);
        if (m_window.CurrentPageIndex() != before)
            m_window.SetServerMovedPage(true);
        break;
    }
    case kScriptText: {
        if (size <= kCommandIntegerOffset || !m_window.CanRunScript())
            return;
        const char* text = reinterpret_cast<const char*>(record + kCommandIntegerOffset);
        const std::size_t room = size - kCommandIntegerOffset;
        // The script ends at the first zero byte, or at the end of the packet if there is none: a
        // zero at index 6 of 10 bytes gives six characters.
        const void* end = std::memchr(text, '\0', room);
        m_window.RunScriptText(std::string_view(
            text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : room));
        break;
    }
    // An unhandled word is skipped without an error, so the commands after it in the reply still
    // run.
    default:
        break;
    }
}

/*
 * Sends the registration to the vendor's server over TLS while a status dialog shows the progress.
 * Run opens the dialog and the device, Connect makes the connection, and a ModemSession carries
 * out the exchange and applies the server's commands. A failed connection or an ExchangeFailure
 * ends in Abandon, which records the reason and shows it. The dialog and the device share one
 * cancel flag, and the device is destroyed before the log file and the dialog it reports to.
 */
#include "session/InternetSession.h"

#include "comms/Displayer.h"
#include "comms/FileDisplayer.h"
#include "platform/VendorSettings.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"
#include "protocol/PacketExchanger.h"
#include "record/FieldList.h"
#include "session/ModemSession.h"
#include "session/SessionWindow.h"

#include <QString>

#include <functional>
#include <memory>

namespace {

constexpr int kStatusIcon = 2013;
constexpr int kIconIdle = 2021;
constexpr int kIconConnecting = 2014;
constexpr int kIconSecure = 2016;

// Entries of the window's string table "RGWN".
constexpr int kSendingText = 4;
constexpr int kReceivingText = 5;
constexpr int kCancelledText = 12;
constexpr int kConnectingText = 20;
constexpr int kSecureText = 21;
constexpr int kDoneText = 22;

constexpr std::string_view kDumpFile = "InternetDump.txt";

// Goes through ModemSession, so both kinds of session look up their status lines in the same way.
std::string Text(int entry, const char* fallback)
{
    return ModemSession::StatusText(entry, fallback);
}

} // namespace

// Tests the same setting that Run gives to the device as its server.
bool InternetSession::IsConfigured()
{
    return !platform::VendorSettings::Read(kServerSetting).empty();
}

// Turns a failure into the line for the user; the number is the string table entry and the English
// text its fallback. The distrust counts only for kUntrusted: with kExpired that gives entry 28,
// while kRefused gives entry 25 whatever the distrust.
std::string InternetSession::FailureText(TlsDevice::Failure failure, TlsDevice::Distrust distrust)
{
    using F = TlsDevice::Failure;
    using D = TlsDevice::Distrust;
    switch (failure) {
    case F::kNoNetwork:
        return Text(23, "No network connection");
    case F::kHostNotFound:
        return Text(24, "Registration server not found");
    case F::kRefused:
        return Text(25, "The server refused the connection");
    case F::kTimedOut:
        return Text(26, "The server did not answer in time");
    case F::kProxyRefused:
        return Text(27, "The proxy refused the connection");
    case F::kUntrusted:
        switch (distrust) {
        case D::kExpired:
            return Text(28, "Certificate not trusted: expired");
        case D::kWrongHost:
            return Text(29, "Certificate not trusted: wrong host");
        case D::kSelfSigned:
            return Text(30, "Certificate not trusted: self-signed");
        case D::kPinMismatch:
            return Text(31, "Certificate not trusted: pin mismatch");
        // Any other distrust, kNone included, is reported as an unknown issuer.
        default:
            return Text(32, "Certificate not trusted: unknown issuer");
        }
    case F::kHandshakeFailed:
    case F::kUnavailable:
        return Text(33, "No secure connection could be made");
    case F::kLost:
        return Text(34, "Connection lost during the exchange");
    case F::kCancelled:
        return Text(kCancelledText, "Connection Cancelled");
    // Abandon replaces kNone before it asks for a text, so the general line below is not reached
    // from there.
    case F::kNone:
        break;
    }
    return Text(6, "Connection failed");
}

InternetSession::InternetSession(SessionWindow& window, FieldList& fields)
    : m_window(window)
    , m_fields(fields)
{
}

// Must run before the device is opened, since the pin and the extra CA file decide which
// certificate is accepted. The CA file is added only when the vendor names one.
void InternetSession::Configure(TlsDevice& device)
{
    device.SetPin(platform::VendorSettings::Read(kPinSetting));
    const std::string caFile = platform::VendorSettings::Read(kCaFileSetting);
    if (!caFile.empty())
        device.AddCaFile(QString::fromLocal8Bit(caFile.c_str()));
}

// True only when the exchange has finished and the server's commands have been applied. The idle
// callback, the dialog and the window's busy state are reset on success and failure alike.
bool InternetSession::Run()
{
    // Clears the outcome of an earlier run, so a success does not leave an old reason behind.
    m_failure = TlsDevice::Failure::kNone;
    m_distrust = TlsDevice::Distrust::kNone;
    Displayer* status = nullptr;
    std::unique_ptr<SessionProgress> dialog
        = ModemSession::OpenStatusDialog(m_window, &m_cancelRequested, kStatusMinTenths, &status);

    bool result = false;
    // Declared before the device, which logs as it closes.
    FileDisplayer dumpFile;
    {
        TlsDevice device(platform::VendorSettings::Read(kServerSetting));
        // This is the flag the dialog was given above, so a cancel made there reaches the device
        // without another call.
        device.SetCancelFlag(&m_cancelRequested);
        device.SetStatusDisplayer(status);
        // The window's log is the default; the diagnostics below replace it only if their file
        // opens.
        device.SetLogDisplayer(m_window.LogDisplayer());
        if (ModemSession::AsksForDiagnostics(m_fields)) {
            // Without its file the diagnostics stay in the window's log.
            if (dumpFile.OpenFile(kDumpFile))
                device.SetLogDisplayer(&dumpFile);
            else
                qWarning("The diagnostic file %s could not be opened.", kDumpFile.data());
            device.SetVerbose(1);
            m_window.Beep();
        }
        Configure(device);
        PacketExchanger exchanger(false, &device);
        Packet packet;
        ModemSession exchange(m_window, m_fields);
        exchange.SetProductPacket(m_productPacket);
        exchange.SetExchangeDone(m_exchangeDone);
        try {
            // When this is false, Connect has already called Abandon, so nothing more is done
            // here.
            if (Connect(device, *dialog)) {
                exchange.Exchange(device, *dialog, exchanger, packet,
                    { Text(kSendingText, "Sending your information"), {},
                        Text(kReceivingText, "Receiving information") });
                dialog->StopAnimation(kIconConnecting);
                device.ShowStatus(Text(kDoneText, "Registration sent"));
                // The exchange is over, so the line is not held open during the pause and the
                // commands that follow.
                device.Close();
                // The last line is read before the dialog goes.
                DelayTenths(kStatusMinTenths);
                dialog->SetIcon(kStatusIcon, kIconIdle);
                // Works on the packet that was passed through the exchange, so it cannot move
                // ahead of it.
                exchange.ApplyServerCommands(packet);
                // Copied back only after success; a failed try leaves the earlier value for the
                // next run.
                m_exchangeDone = exchange.ExchangeDone();
                result = true;
            }
        } catch (const ExchangeFailure&) {
            Abandon(device, *dialog);
        }
        // The status displayer came with the dialog; it is detached before the device's destructor
        // runs at the end of this block.
        device.SetStatusDisplayer(nullptr);
    }

    // Cleared before the dialog is destroyed, so that no callback set during the session can run
    // afterwards and touch it.
    SetIdleCallback(std::function<void()>());
    dialog.reset();
    m_window.SetBusy(false);
    return result;
}

// Opens the device and shows each stage. On failure it calls Abandon itself, so the caller must
// not do so again.
bool InternetSession::Connect(TlsDevice& device, SessionProgress& dialog)
{
    device.ShowStatus(Text(kConnectingText, "Connecting to the registration server"));
    dialog.SetIcon(kStatusIcon, kIconConnecting);
    // Zero means that the device is open; any other value is a failure whose reason Abandon reads
    // from the device.
    if (device.Open() != 0) {
        Abandon(device, dialog);
        return false;
    }
    dialog.SetIcon(kStatusIcon, kIconSecure);
    device.ShowStatus(Text(kSecureText, "Secure connection made"));
    return true;
}

// Settles the reason for the failure, closes the line and leaves the message up for a while before
// hiding the dialog. Run still owns the dialog and destroys it later.
void InternetSession::Abandon(TlsDevice& device, SessionProgress& dialog)
{
    // Both are read before Close, so that closing cannot change them.
    m_failure = device.LastFailure();
    m_distrust = device.LastDistrust();
    // A cancel outranks what the device recorded: if the user cancels and the device reports
    // kLost, the result is still kCancelled and the text is entry 12.
    if (m_cancelRequested)
        m_failure = TlsDevice::Failure::kCancelled;
    else if (m_failure == TlsDevice::Failure::kNone)
        // The line stayed up but the server stopped answering.
        m_failure = TlsDevice::Failure::kTimedOut;
    device.Close();
    // Comes after the flag has been read above, because the device holds a pointer to that same
    // flag.
    device.SetCancelled(false);
    dialog.StopAnimation(kIconIdle);
    device.ShowStatus(FailureText(m_failure, m_distrust));
    // Keeps the dialog up long enough for the reason to be read; the wait is in tenths of a
    // second.
    DelayTenths(kFailureTenths);
    dialog.Hide();
}

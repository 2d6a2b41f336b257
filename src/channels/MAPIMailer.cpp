/*
 * Sends one registration mail through the platform mail system, with a progress dialog open while
 * that works. SetAddresses and SetNoteText store what Send later puts into a MailMessage, so they
 * have to run first. Send gives up early when the mail system is not usable or a needed text is
 * empty. Otherwise it composes the message, waits for the result, logs the mail program's error
 * output and turns the result into a bool, with a warning box for some failures.
 */
#include "channels/MAPIMailer.h"

#include "channels/ChannelProgress.h"
#include "channels/MailMessage.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/MailSystem.h"
#include "platform/MessageBox.h"
#include "progress/TextDisplayer.h"
#include "script/NimStringTable.h"

namespace channels {

namespace {

constexpr const char* kTable = "RGWN";
constexpr int kLoadFailedEntry = 61840;
constexpr int kStartFailedEntry = 61841;
constexpr int kSendFailedEntry = 61842;
constexpr int kSendingEntry = 4;

std::string Cut(std::string_view text)
{
    // substr stops at the end of the text, so a short one passes whole; of 300 characters the
    // first 255 stay.
    return std::string(text.substr(0, MAPIMailer::kMaxText));
}

void Warn(std::string_view fallback, int entry)
{
    platform::MessageBox::Show(LookupString(fallback, entry, kTable), {},
        platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Warning);
}

// What the mail program said on its error output belongs in the diagnostic log only.
void LogComplaints(TextDisplayer* log, const QByteArray& complaints, bool cut)
{
    // The log is optional: without SetLog the complaints are dropped here.
    if (log == nullptr || complaints.isEmpty())
        return;
    log->WriteString("Mail program:", true);
    log->Write(complaints.constData(), static_cast<std::size_t>(complaints.size()),
        !complaints.endsWith('\n'));
    if (cut)
        log->WriteString("(the rest of the mail program's output was dropped)", true);
}

} // namespace

MAPIMailer::MAPIMailer() = default;
MAPIMailer::~MAPIMailer() = default;

bool MAPIMailer::IsAvailable()
{
    return CheckMapi();
}

void MAPIMailer::SetOwner(QWidget* owner)
{
    m_owner = owner;
}

void MAPIMailer::SetAddresses(
    std::string_view originatorName, std::string_view recipientAddress, std::string_view subject)
{
    m_originatorName = Cut(originatorName);
    m_recipientAddress = Cut(recipientAddress);
    m_subject = Cut(subject);
}

void MAPIMailer::SetNoteText(std::string text)
{
    m_noteText = std::move(text);
}

bool MAPIMailer::CheckMapi()
{
    // The answer is kept as 1 or 0, so a mail system that appears later is not noticed by this
    // mailer.
    if (m_availability == kUntested)
        m_availability = platform::MailSystem::IsAvailable() ? 1 : 0;
    return m_availability == 1;
}

bool MAPIMailer::Send()
{
    // These cases return false without a message box. An empty note text is allowed and gives a
    // mail with an empty body.
    if (!CheckMapi() || m_recipientAddress.empty() || m_originatorName.empty() || m_subject.empty())
        return false;

    MailMessage message;
    message.originatorName = m_originatorName;
    message.recipientName = kRecipientName;
    message.recipientAddress = m_recipientAddress;
    message.subject = m_subject;
    // Without a NUL, find gives npos and substr keeps the whole text.
    message.body = m_noteText.substr(0, m_noteText.find('\0'));

    platform::MailSystem::Result result;
    QByteArray complaints;
    bool cut = false;
    {
        ChannelProgress progress(
            m_owner, LookupString("Sending your information", kSendingEntry, kTable));
        platform::MailSystem::Watch watch;
        watch.cancelFlag = progress.CancelFlag();
        watch.errorOutput = &complaints;
        watch.errorOutputCut = &cut;
        // The icons move while the program runs, as they do while a modem sends.
        platform::EventPump::SetIdleCallback([&progress] { progress.Dialog().Animate(); });
        result = platform::MailSystem::Send(
            message.Compose(platform::MailSystem::LocalSender(), platform::Clock::Now()), watch);
        // The callback refers to progress, so it is taken away before the closing brace destroys
        // the dialog.
        platform::EventPump::SetIdleCallback({});
    }
    LogComplaints(m_log, complaints, cut);

    using Result = platform::MailSystem::Result;
    switch (result) {
    case Result::Success:
        return true;
    case Result::UserAbort:
    case Result::LoginFailure:
        return false;
    case Result::ProgramMissing:
        Warn("Unable to load mail system support.", kLoadFailedEntry);
        return false;
    case Result::StartFailure:
        Warn("The mail program could not be started.", kStartFailedEntry);
        return false;
    case Result::Failure:
        break;
    }
    // Only Result::Failure gets this far; the other cases have returned.
    Warn("Send Mail failed to send message.", kSendFailedEntry);
    return false;
}

} // namespace channels

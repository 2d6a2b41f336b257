#include "channels/MAPIMailer.h"

#include "channels/MailMessage.h"
#include "platform/Clock.h"

#include "platform/EventPump.h"
#include "platform/MailSystem.h"
#include "platform/MessageBox.h"
#include "progress/DialogStaticDisplayer.h"
#include "progress/StatusDialog.h"
#include "progress/TextDisplayer.h"
#include "script/NimStringTable.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace channels {

namespace {

constexpr const char* kTable = "RGWN";
constexpr int kLoadFailedEntry = 61840;
constexpr int kStartFailedEntry = 61841;
constexpr int kSendFailedEntry = 61842;
constexpr int kSendingEntry = 4;

// The progress dialog of the modem session, with its send icons.
constexpr int kStatusTemplate = 2011;
constexpr int kStatusText = 2012;
constexpr int kStatusIcon = 2013;
constexpr int kIconSendFirst = 2017;
constexpr int kIconSendLast = 2018;

std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, MAPIMailer::kMaxText));
}

void Warn(std::string_view fallback, int entry)
{
    platform::MessageBox::Show(LookupString(fallback, entry, kTable), {},
        platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Warning);
}

// While the mail program runs the wizard takes no input, and the progress dialog above it shows
// what is going on and offers Cancel; the owner comes back active afterwards.
class SendProgress {
public:
    explicit SendProgress(QWidget* owner)
        : m_top(owner ? owner->window() : QApplication::activeWindow())
        , m_dialog(kStatusTemplate, m_top)
    {
        m_dialog.SetCancelFlag(&m_cancelled);
        m_dialog.CreateDialog();
        if (m_top && m_top->isEnabled())
            m_top->setEnabled(false);
        else
            m_top = nullptr;
        DialogStaticDisplayer* status = m_dialog.CreateStatusDisplayer(kStatusText);
        status->SetClearFirst(true);
        status->WriteString(LookupString("Sending your information", kSendingEntry, kTable), false);
        m_dialog.StartAnimation(kStatusIcon, kIconSendFirst, kIconSendLast);
    }
    ~SendProgress()
    {
        m_dialog.hide();
        if (!m_top)
            return;
        m_top->setEnabled(true);
        m_top->activateWindow();
        m_top->update();
    }
    SendProgress(const SendProgress&) = delete;
    SendProgress& operator=(const SendProgress&) = delete;

    const bool* CancelFlag() const { return &m_cancelled; }
    StatusDialog& Dialog() { return m_dialog; }

private:
    QPointer<QWidget> m_top;
    bool m_cancelled = false;
    StatusDialog m_dialog;
};

// What the mail program said on its error output belongs in the diagnostic log only.
void LogComplaints(const QByteArray& complaints, bool cut)
{
    TextDisplayer* log = GlobalTextDisplayer();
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
    if (m_availability == kUntested)
        m_availability = platform::MailSystem::IsAvailable() ? 1 : 0;
    return m_availability == 1;
}

bool MAPIMailer::Send()
{
    if (!CheckMapi() || m_recipientAddress.empty() || m_originatorName.empty() || m_subject.empty())
        return false;

    MailMessage message;
    message.originatorName = m_originatorName;
    message.recipientName = kRecipientName;
    message.recipientAddress = m_recipientAddress;
    message.subject = m_subject;
    message.body = m_noteText.substr(0, m_noteText.find('\0'));

    platform::MailSystem::Result result;
    QByteArray complaints;
    bool cut = false;
    {
        SendProgress progress(m_owner);
        platform::MailSystem::Watch watch;
        watch.cancelFlag = progress.CancelFlag();
        watch.errorOutput = &complaints;
        watch.errorOutputCut = &cut;
        // The icons move while the program runs, as they do while a modem sends.
        platform::EventPump::SetIdleCallback([&progress] { progress.Dialog().Animate(); });
        result = platform::MailSystem::Send(
            message.Compose(platform::MailSystem::LocalSender(), platform::Clock::Now()), watch);
        platform::EventPump::SetIdleCallback({});
    }
    LogComplaints(complaints, cut);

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
    Warn("Send Mail failed to send message.", kSendFailedEntry);
    return false;
}

} // namespace channels

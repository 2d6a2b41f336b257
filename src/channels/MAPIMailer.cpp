#include "channels/MAPIMailer.h"

#include "platform/MailSystem.h"
#include "platform/MessageBox.h"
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

std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, MAPIMailer::kMaxText));
}

void Warn(std::string_view fallback, int entry)
{
    platform::MessageBox::Show(LookupString(fallback, entry, kTable), {},
        platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Warning);
}

// The mail system's own windows are modal to ours: nothing of the wizard may be clicked while
// it works, and the owner comes back active afterwards.
class ModalScope {
public:
    explicit ModalScope(QWidget* owner)
        : m_top(owner ? owner->window() : QApplication::activeWindow())
    {
        if (m_top && m_top->isEnabled())
            m_top->setEnabled(false);
        else
            m_top = nullptr;
    }
    ~ModalScope()
    {
        if (!m_top)
            return;
        m_top->setEnabled(true);
        m_top->activateWindow();
        m_top->update();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    QPointer<QWidget> m_top;
};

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

    platform::MailSystem::Message message;
    message.originatorName = m_originatorName;
    message.recipientName = kRecipientName;
    message.recipientAddress = m_recipientAddress;
    message.subject = m_subject;
    message.body = m_noteText.substr(0, m_noteText.find('\0'));

    platform::MailSystem::Result result;
    {
        ModalScope modal(m_owner);
        result = platform::MailSystem::Send(message);
    }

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

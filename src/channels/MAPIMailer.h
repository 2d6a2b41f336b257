#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class QWidget;
class TextDisplayer;

namespace channels {

/// One outgoing registration message and its send through the local mail system.
class MAPIMailer {
public:
    /// Addresses, names and the subject are cut to this many characters.
    static constexpr std::size_t kMaxText = 255;
    /// The recipient's display name.
    static constexpr const char* kRecipientName = "Registration Program";

    MAPIMailer();
    virtual ~MAPIMailer();
    MAPIMailer(const MAPIMailer&) = delete;
    MAPIMailer& operator=(const MAPIMailer&) = delete;

    [[nodiscard]] virtual bool IsAvailable();
    /// The window kept disabled, under the progress dialog, while the mail system works.
    virtual void SetOwner(QWidget* owner);
    /// The diagnostic log, which hears what the mail program complained of; not owned.
    void SetLog(TextDisplayer* log) { m_log = log; }
    virtual void SetAddresses(std::string_view originatorName, std::string_view recipientAddress,
        std::string_view subject);
    /// The body; it ends at its first NUL byte, if it has one.
    virtual void SetNoteText(std::string text);
    /// True when the mail system took the message. The progress dialog shows while it works,
    /// and its Cancel stops the send. A missing or broken mail program and a refused send are
    /// reported to the person here; a stopped send or refused sender is not.
    [[nodiscard]] virtual bool Send();
    /// Whether the mail system is usable, found out once per mailer.
    [[nodiscard]] virtual bool CheckMapi();

    const std::string& RecipientAddress() const { return m_recipientAddress; }
    const std::string& OriginatorName() const { return m_originatorName; }
    const std::string& Subject() const { return m_subject; }

private:
    static constexpr int kUntested = -3;

    std::string m_recipientAddress;
    std::string m_originatorName;
    std::string m_subject;
    std::string m_noteText;
    int m_availability = kUntested;
    QWidget* m_owner = nullptr;
    TextDisplayer* m_log = nullptr;
};

} // namespace channels

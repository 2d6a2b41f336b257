#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// The local mail system: a sendmail program that takes a whole message on its input. It is
/// available when the profile's "MAIL/MAPI" is a non-zero number and the program is found.
class MailSystem {
public:
    enum class Result {
        Success,
        /// The person stopped the send.
        UserAbort,
        /// The mail system refused the sender.
        LoginFailure,
        /// No mail program any more.
        ProgramMissing,
        /// The program is there but would not run.
        StartFailure,
        Failure,
    };

    /// How long a send may take before it is stopped and counted as failed.
    static constexpr int kSendTimeoutMs = 120000;
    /// How much of the program's error output is kept.
    static constexpr qsizetype kMaxErrorOutput = 64 * 1024;

    /// What a send is told, and tells, while the program runs.
    struct Watch {
        /// Raised (by a Cancel button, say) to stop the program; read after each look at the
        /// pending events, at least every 100 ms.
        const bool* cancelFlag = nullptr;
        int timeoutMs = kSendTimeoutMs;
        /// Receives what the program wrote on its error output, up to kMaxErrorOutput bytes.
        QByteArray* errorOutput = nullptr;
        /// Set when the error output was longer than what was kept.
        bool* errorOutputCut = nullptr;
    };

    [[nodiscard]] static bool IsAvailable();
    /// The profile's "MAIL/Sendmail" when set (it must then name a program), else "sendmail"
    /// on the search path, else "/usr/sbin/sendmail"; empty when none is found.
    static QString SendmailProgram();

    /// The address the local user's mail goes out under: the login at the system's mail domain.
    static QByteArray LocalSender();

    /// Hands a composed message to `sendmail -t -oi` and waits for the program's verdict,
    /// handling pending events meanwhile. The program runs in a process group of its own: on
    /// a cancel (UserAbort) or a time-out (Failure) the whole group is ended.
    [[nodiscard]] static Result Send(const QByteArray& message, const Watch& watch);
    [[nodiscard]] static Result Send(const QByteArray& message);
};

} // namespace platform

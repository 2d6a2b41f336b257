#pragma once

#include <string_view>

class Displayer;
class FieldList;
class FieldTag;

/// How a registration method's run ended.
enum class Delivery {
    /// Failed or cancelled: nothing left the program.
    NotSent,
    /// The registration reached the vendor, or a form for the post or fax was printed.
    Sent,
    /// Kept in a file for the user to send: the product is not registered yet.
    SavedToSend,
};

/// What the registration needs from the window that shows it: the channels, which open
/// dialogs of their own, and the display of the outcome.
class RegistrationHost {
public:
    virtual ~RegistrationHost() = default;

    /// The call by modem with the record as a field list; true when the exchange completed.
    [[nodiscard]] virtual bool RunModemSession(FieldList& record) = 0;
    /// The same exchange over a TLS connection to the vendor's server.
    [[nodiscard]] virtual bool RunInternetSession(FieldList& record) = 0;
    /// The e-mail channel: through the mail system, or saved to a file for the user to send.
    [[nodiscard]] virtual Delivery SendByEmail(bool skipPrivate) = 0;
    /// The printed mail-in card or fax form; true when the form was printed.
    [[nodiscard]] virtual bool PrintForm(bool mailInCard) = 0;

    /// Shows the thank-you page named by tag, or the window's success page when there is none.
    virtual void GotoSuccessPage(const FieldTag& thanks) = 0;
    /// Keeps the window above the others, or lets dialogs come over it while a channel runs.
    virtual void SetTopmost(bool topmost) = 0;
    /// Tells the pages the outcome: "R" and the letter.
    virtual void AnnounceOutcome(std::string_view outcome) = 0;
    /// Where the modem route echoes the record it sends; null for nowhere.
    virtual Displayer* TraceDisplayer() = 0;
};

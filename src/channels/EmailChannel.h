#pragma once

#include <string>

class FieldList;
class Packet;
class QWidget;
class TextDisplayer;

namespace channels {

/// The registration service's mailbox: vendor setting "Mail/RegMailbox".
std::string RegMailbox();
/// The name the file route suggests: vendor setting "Mail/EmailFileName", by default
/// "EMail to <mailbox>.txt".
std::string EmailFileName();

/// The e-mail channel. The message route, through the local mail system, is taken when the
/// mail flag is set and the mail system is available; otherwise the registration text is saved
/// to a file of the person's choice for them to send. True when the message was sent or the
/// file saved; false when the person cancelled or the send or save failed (after saying so).
/// savedToFile, when given, tells which route was taken; log, when given, hears what the mail
/// program complained of.
[[nodiscard]] bool SendByEmail(const Packet* productPacket, const FieldList& userFields,
    bool mailFlag, bool privateFilter, QWidget* owner, bool* savedToFile = nullptr,
    TextDisplayer* log = nullptr);

} // namespace channels

#pragma once

class FieldList;
class Packet;
class QString;

namespace channels {

class CPrintMeView;

/// Prints the registration through the application's print view: every header of the
/// product packet (which may be null) with the user fields merged in. The registration
/// window's title names the job. False when there is no print view or nothing was printed.
[[nodiscard]] bool PrintForm(CPrintMeView* view, const Packet* productPacket,
    const FieldList& userFields, bool mailIn, const QString& title);

} // namespace channels

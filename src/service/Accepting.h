#pragma once

class QTcpServer;

namespace service {

/// Out of descriptors, a server stops accepting for good: this makes it try again a moment
/// later, the waiting connections kept in the queue, with a warning now and then.
void KeepAccepting(QTcpServer& server);

} // namespace service

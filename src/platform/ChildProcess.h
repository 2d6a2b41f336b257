#pragma once

class QProcess;

namespace platform {

/// Ties a process about to be started to this one: when this process ends, however it ends,
/// the system stops the child too, so no window of ours outlives the program that owns it.
void EndWithParent(QProcess& process);

} // namespace platform

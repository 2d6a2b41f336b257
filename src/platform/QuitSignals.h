#pragma once

namespace platform {

/// SIGTERM, SIGINT and SIGHUP quit the running event loop instead of killing the process, so
/// a service can close what it holds. Call once, after the application object exists.
[[nodiscard]] bool QuitOnSignals();

} // namespace platform

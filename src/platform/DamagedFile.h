#pragma once

#include <QString>

#include <optional>

namespace platform {

/// Before a file that could not be read whole is written over, its bytes are copied beside it
/// as "<name>.damaged-<UTC time>", readable by the user alone, and the fact is logged. The
/// copy's path, or nothing when the copy could not be made (the file must then stay as it is).
[[nodiscard]] std::optional<QString> KeepDamagedCopy(const QString& path);

} // namespace platform

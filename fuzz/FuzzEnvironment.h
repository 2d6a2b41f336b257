#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

/// Once per process: settings, data and the working directory in a fresh folder, message
/// boxes answered, nothing opened on the desktop, and an application object (a widget one on
/// the offscreen platform when widgets is set).
void PrepareProcess(bool widgets);

/// The folder PrepareProcess made.
QString Folder();

/// Writes the bytes to the file, replacing it; false when it could not be written.
bool WriteFile(const QString& path, const std::uint8_t* data, std::size_t size);

} // namespace fuzzsupport

/// Ends the run as a finding when the condition does not hold.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzsupport::Fail(#condition, __FILE__, __LINE__);                                     \
    } while (false)

namespace fuzzsupport {
[[noreturn]] void Fail(const char* condition, const char* file, int line);
}

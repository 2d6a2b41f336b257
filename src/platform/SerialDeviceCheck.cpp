/*
 * Checks a serial port's path without opening it and returns the problem as text, or an empty
 * string when none was found.
 */
#include "platform/SerialDeviceCheck.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string SerialDeviceProblem(std::string_view path)
{
    // The view need not end in a null character, which the system calls require.
    const std::string name(path);
    // stat follows symbolic links, so a link to a port is judged by its target.
    struct stat info { };
    if (::stat(name.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return name + ": no such device";
        if (errno == EACCES)
            return name + ": permission denied";
        return name + ": " + std::strerror(errno);
    }
    if (!S_ISCHR(info.st_mode))
        return name + ": not a character device (a serial port is one)";
    if (::access(name.c_str(), R_OK | W_OK) != 0) {
        // Debian gives serial ports to the dialout group.
        if (errno == EACCES || errno == EPERM)
            return name + ": permission denied: add yourself to the dialout group";
        return name + ": " + std::strerror(errno);
    }
    return {};
}

} // namespace platform

/*
 * Explains in one line why a serial device cannot be used, testing in order whether the path
 * resolves, whether it is a character device, and whether the user may read and write it. The
 * first test that fails gives the reason. The device is never opened, so a port that is merely
 * busy passes.
 */
#include "platform/SerialDeviceCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <grp.h>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool InGroup(gid_t id)
{
    if (::getegid() == id)
        return true;
    // A size of 0 only asks for the count, and the second call fills the list. The effective group
    // is compared beforehand because the system may leave it out of this list.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, id) != groups.begin() + got;
}

} // namespace

std::string SerialDeviceProblem(std::string_view path)
{
    const std::string name(path);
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
        if (errno == EACCES || errno == EPERM) {
            const group* owner = ::getgrgid(info.st_gid);
            const std::string groupName = owner ? owner->gr_name : std::to_string(info.st_gid);
            return name + ": " + PermissionProblem(groupName, InGroup(info.st_gid), info.st_mode);
        }
        return name + ": " + std::strerror(errno);
    }
    return {};
}

std::string PermissionProblem(const std::string& groupName, bool inGroup, unsigned mode)
{
    // Debian gives serial ports to the dialout group; joining it helps with those alone.
    if (groupName == "dialout" && !inGroup)
        return "permission denied: add yourself to the dialout group";
    // Masking keeps at most three octal digits, which fit with the terminator: a character device
    // of mode 020660 prints as 660.
    char octal[8];
    std::snprintf(octal, sizeof octal, "%03o", mode & 0777);
    return "permission denied (group " + groupName + ", mode " + octal
        + "): ask the administrator to let you use it";
}

} // namespace platform

#include "platform/SerialDeviceCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool InGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid)
        != groups.begin() + std::max(got, 0);
}

} // namespace

bool DialoutWouldHelp(std::string_view group, unsigned mode, bool userInGroup)
{
    return group == "dialout" && !userInGroup
        && (mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
}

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
        if (errno != EACCES && errno != EPERM)
            return name + ": " + std::strerror(errno);
        // Debian gives serial ports to the dialout group; joining it helps only when the port
        // is the group's and the group may use it.
        const group* owner = ::getgrgid(info.st_gid);
        if (DialoutWouldHelp(owner ? owner->gr_name : "", info.st_mode, InGroup(info.st_gid)))
            return name + ": permission denied: add yourself to the dialout group";
        return name + ": permission denied";
    }
    return {};
}

} // namespace platform

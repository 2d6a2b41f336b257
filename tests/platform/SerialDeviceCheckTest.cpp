/*
 * Checks the message given for a path that cannot serve as a serial port; an empty string means no
 * problem was found. The first test asks about real paths on the machine. The second passes the
 * group, the membership and the mode straight to the wording function, so no device with such
 * rights has to exist.
 */
#include "platform/SerialDeviceCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SerialDeviceCheck, NamesThePathAndWhyItCannotBeUsed)
{
    QTemporaryDir dir;
    const std::string plain = dir.filePath("modem").toStdString();
    QFile file(QString::fromStdString(plain));
    // Opening for writing creates the file; without it this path would count as missing, not as
    // the wrong kind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::string folder = dir.path().toStdString();
    // /dev/null passes because only a character device is asked for. A path below a plain file
    // fails differently from an absent name, yet both read "no such device".
    const std::pair<std::string, std::string> cases[] = {
        { "/dev/null", "" },
        { "/dev/brevant-no-such-port", "/dev/brevant-no-such-port: no such device" },
        { plain + "/below", plain + "/below: no such device" },
        { plain, plain + ": not a character device (a serial port is one)" },
        { folder, folder + ": not a character device (a serial port is one)" },
    };
    for (const auto& [path, problem] : cases)
        EXPECT_EQ(platform::SerialDeviceProblem(path), problem) << path;

    // A device the user may not open; root may open anything.
    if (QFileInfo::exists("/dev/mem") && !QFileInfo("/dev/mem").isWritable()) {
        EXPECT_EQ(platform::SerialDeviceProblem("/dev/mem").find("dialout"), std::string::npos)
            << "/dev/mem is no serial port of the dialout group";
    }
}

TEST(SerialDeviceCheck, TheDialoutHintOnlyWhereJoiningItHelps)
{
    struct Case {
        const char* group;
        bool inGroup;
        unsigned mode;
        const char* problem;
    };
    // Mode 0660 lets the group read and write, so joining helps. 0600 gives the group nothing, and
    // mode 0 is still printed with three digits.
    const Case cases[] = {
        { "dialout", false, 0660, "permission denied: add yourself to the dialout group" },
        { "dialout", true, 0600,
            "permission denied (group dialout, mode 600): ask the administrator to let you use "
            "it" },
        { "root", false, 0,
            "permission denied (group root, mode 000): ask the administrator to let you use it" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::PermissionProblem(c.group, c.inGroup, c.mode), c.problem) << c.group;
}

} // namespace

/*
 * Checks the message that says why a path cannot serve as a serial port, which is empty when
 * nothing is wrong. The cases run from a character device through missing paths, a plain file and
 * a folder to a device without write access.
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
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::string folder = dir.path().toStdString();
    // /dev/null passes because it is a character device, though no serial port. A path below a
    // plain file counts as missing, like one that does not exist.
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
        EXPECT_EQ(platform::SerialDeviceProblem("/dev/mem"),
            "/dev/mem: permission denied: add yourself to the dialout group");
    }
}

} // namespace

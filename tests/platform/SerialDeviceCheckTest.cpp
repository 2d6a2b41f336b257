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
        EXPECT_EQ(platform::SerialDeviceProblem("/dev/mem"), "/dev/mem: permission denied");
    }
}

TEST(SerialDeviceCheck, TheDialoutHintOnlyWhereJoiningTheGroupWouldHelp)
{
    struct Case {
        const char* group;
        unsigned mode;
        bool inGroup;
        bool hint;
    };
    const Case cases[] = {
        { "dialout", 0660, false, true },
        { "dialout", 0660, true, false },
        // A root device of mode 000, or one its group may not write: joining changes nothing.
        { "dialout", 0000, false, false },
        { "dialout", 0640, false, false },
        { "root", 0660, false, false },
        { "kmem", 0640, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.mode));
        EXPECT_EQ(platform::DialoutWouldHelp(c.group, c.mode, c.inGroup), c.hint);
    }
}

} // namespace

/*
 * Copies a program out of the application's resources into a file, makes a login entry that starts
 * it, and checks both on disk. A test names the resource by type and name, sets a target by path
 * or special folder, and calls Install before InstallLoginEntry, whose Exec line holds the quoted
 * target path. An install that fails for want of a type, name, target or resource must leave an
 * existing file as it was. The quoting is checked by a table and by launching an entry.
 */
#include "reminders/Installer.h"

#include "platform/Resources.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file can't be opened, so a missing file looks like an empty one; a
// comparison with a known text still fails.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InstallerTest : public testing::Test {
protected:
    QString Folder() const { return m_env.dataHome() + "/Verimont"; }
    QString Entry() const { return m_env.configHome() + "/autostart/brevant-scheduler.desktop"; }

    testsupport::TempEnv m_env;
};

TEST_F(InstallerTest, WritesTheProgramRunnableByItsOwner)
{
    Installer installer("PROGRAM", "SCHEDULER");
    ASSERT_EQ(
        installer.SetTargetInSpecialFolder(Installer::SpecialFolder::Programs, "Brevant Scheduler"),
        Installer::kOk);
    // The special folder call joins the folder under the data home and the given name into one
    // path, which Install then writes to.
    EXPECT_EQ(installer.Target(), Folder() + "/Brevant Scheduler");
    ASSERT_EQ(installer.Install(), Installer::kOk);

    EXPECT_EQ(ReadAll(installer.Target()), *platform::Resources::Program("SCHEDULER"));
    QFileDevice::Permissions mode = QFileInfo(installer.Target()).permissions();
    const QFileDevice::Permissions k755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Besides the owner bits, Qt reports bits for the current user. They depend on who runs the
    // test, so they are masked off before the comparison with 755.
    EXPECT_EQ(
        mode & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), k755);
    // Hidden files are listed as well, so a leftover whose name starts with a dot would be
    // counted.
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "no temporary file is left beside it";

    // A second install replaces the file.
    QFile::remove(installer.Target());
    QFile stale(installer.Target());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // If the file were overwritten without being cut to the new length, the tail of this longer
    // text would remain and spoil the comparison below.
    stale.write("an older scheduler, longer than the new one................................");
    stale.close();
    ASSERT_EQ(installer.Install(), Installer::kOk);
    EXPECT_EQ(ReadAll(installer.Target()), *platform::Resources::Program("SCHEDULER"));
}

TEST_F(InstallerTest, FailsWithoutTypeNameTargetOrResource)
{
    struct Case {
        const char* type;
        const char* name;
        bool withTarget;
    };
    // Each row breaks one condition and leaves the others met. The last name is a relative path,
    // and it must not lead from the programs into another type of resource.
    const Case cases[] = {
        { "", "SCHEDULER", true },
        { "PROGRAM", "", true },
        { "PROGRAM", "SCHEDULER", false },
        { "PROGRAM", "NOSUCHPROGRAM", true },
        { "PROGRAM", "../BITMAP/TESTPIC", true },
    };
    QDir().mkpath(Folder());
    QString target = Folder() + "/Brevant Scheduler";
    QFile previous(target);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("the previous scheduler");
    previous.close();
    for (const Case& c : cases) {
        Installer installer(c.type, c.name);
        if (c.withTarget)
            installer.SetTarget(target);
        EXPECT_EQ(installer.Install(), Installer::kFailed) << c.type << "/" << c.name;
    }
    // Read once after the loop: if one of the failed installs had emptied, removed or replaced the
    // file, this text would be gone.
    EXPECT_EQ(ReadAll(target), "the previous scheduler");
}

TEST_F(InstallerTest, AFolderInTheWayIsAFailure)
{
    Installer installer("PROGRAM", "SCHEDULER");
    // A directory takes the target's name, so the program file can't be put in its place.
    QDir().mkpath(Folder() + "/Brevant Scheduler");
    installer.SetTarget(Folder() + "/Brevant Scheduler");
    EXPECT_EQ(installer.Install(), Installer::kFailed);
}

TEST(InstallerExecTest, QuotesThePathAsOneArgument)
{
    // Written by hand from the desktop entry rules: quoted, '"' '`' '$' '\' escaped inside the
    // quotes, '%' doubled, and the backslashes doubled again for the file's string escapes.
    struct Case {
        const char* path;
        const char* exec;
    };
    // Take the row with one backslash: quoting makes it two, and the file's string escapes double
    // those to four. A double quote gets one backslash from quoting, which then becomes two. The
    // line break turns into a backslash and n, while the semicolon, tilde, bar and ampersand need
    // no more than the surrounding quotes. The C++ literals add a level of escaping of their own.
    const Case cases[] = {
        { "/home/ann/.local/share/Verimont/Brevant Scheduler",
            "\"/home/ann/.local/share/Verimont/Brevant Scheduler\"" },
        { "/a\"b", "\"/a\\\\\"b\"" },
        { "/a$HOME`id`", "\"/a\\\\$HOME\\\\`id\\\\`\"" },
        { "/a\\b", "\"/a\\\\\\\\b\"" },
        { "/100%u", "\"/100%%u\"" },
        { "/x;rm -rf ~|&", "\"/x;rm -rf ~|&\"" },
        { "/a\nb", "\"/a\\nb\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Installer::DesktopExecValue(QString::fromUtf8(c.path)).toStdString(), c.exec)
            << c.path;
}

TEST_F(InstallerTest, TheLoginEntryRunsTheProgramWhereverItLies)
{
    // A folder name full of what a shell or the entry's own rules would read differently.
    // ('%' is left to the table above: the desktop's launcher looks for the program before
    // it undoes the doubling, so it never finds one whose path holds a '%'.)
    QString folder = m_env.root() + "/odd $HOME `x` \"q\" \\b 'a';|&";
    ASSERT_TRUE(QDir().mkpath(folder));
    Installer installer("PROGRAM", "SCHEDULER");
    installer.SetTarget(folder + "/Brevant Scheduler");
    ASSERT_EQ(installer.Install(), Installer::kOk);
    // Comes after a successful Install, so the entry names a program that is already there to be
    // launched.
    ASSERT_EQ(installer.InstallLoginEntry("brevant-scheduler.desktop", "Brevant Scheduler"),
        Installer::kOk);

    QByteArray entry = ReadAll(Entry());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The line breaks on both sides make this check and the two after it match whole lines, so a
    // key that merely ends in Name could not pass for Name.
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Brevant Scheduler\n"));
    EXPECT_TRUE(entry.contains(
        "\nExec=" + Installer::DesktopExecValue(installer.Target()).toUtf8() + "\n"));

    // The desktop's own launcher reads the entry as a login would and runs the program; the
    // stand-in program leaves a mark beside itself.
    QString launcher = QStandardPaths::findExecutable("gio");
    // The checks of the entry's text have run by now, so a machine without the launcher skips just
    // the launch.
    if (launcher.isEmpty())
        GTEST_SKIP() << "no desktop entry launcher on this machine";
    QProcess launch;
    launch.start(launcher, { "launch", Entry() });
    ASSERT_TRUE(launch.waitForFinished(20000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    // The mark's name is built from the target path, so finding it shows that the path came
    // through the quoting intact.
    QString mark = installer.Target() + ".ran";
    // The launcher can exit before the program it started has done its work, so the mark is
    // awaited for up to 100 times 50 ms, about five seconds.
    for (int i = 0; i < 100 && !QFile::exists(mark); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(mark));
}

} // namespace

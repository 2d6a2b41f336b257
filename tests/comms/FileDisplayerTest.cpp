/*
 * Tests FileDisplayer against the files it leaves on disk: their bytes, their permissions, and
 * what opening does to an earlier file. Contents are mostly compared while the displayer still has
 * the file open, so the tests also require that each write reaches the file at once.
 */
#include "comms/FileDisplayer.h"

#include "comms/FileBytes.h"
#include "support/TempEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using commstest::FileBytes;

class FileDisplayerTest : public testing::Test {
protected:
    testsupport::TempEnv m_env;
};

TEST_F(FileDisplayerTest, WritesEveryByteUntranslated)
{
    std::string all;
    // Covers all 256 values, among them zero, carriage return and line feed, which a text mode
    // might alter.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    FileDisplayer log;
    EXPECT_FALSE(log.IsOpen());
    ASSERT_TRUE(log.OpenFile("ModemDump.txt"));
    log.Write(all.data(), all.size(), true);
    // Clearing has no effect on a file: the bytes written before it are still expected below.
    log.Clear();
    log.WriteString("\n\r", false);
    // Read while still open: nothing waits in a buffer.
    EXPECT_EQ(FileBytes("ModemDump.txt"), all + "\r\n\n\r");
}

// The log holds the user's name and address.
TEST_F(FileDisplayerTest, TheLogIsTheUsersAloneWhateverTheUmask)
{
    const QFile::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt can also report flags for the current user, so the comparison is limited to owner, group
    // and others.
    const QFile::Permissions kOwnerAndOthers = kPrivate | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // With a umask of 0 the system removes no permissions, so the result depends on the displayer
    // alone. The umask belongs to the whole process and is therefore restored below.
    mode_t old = umask(0);
    {
        FileDisplayer log;
        ASSERT_TRUE(log.OpenFile("ModemDump.txt"));
    }
    EXPECT_EQ(QFile::permissions("ModemDump.txt") & kOwnerAndOthers, kPrivate);
    // An older log readable to all is made private when it is opened again.
    QFile::setPermissions("ModemDump.txt", kPrivate | QFileDevice::ReadOther);
    {
        FileDisplayer log;
        ASSERT_TRUE(log.OpenFile("ModemDump.txt"));
    }
    umask(old);
    EXPECT_EQ(QFile::permissions("ModemDump.txt") & kOwnerAndOthers, kPrivate);
}

TEST_F(FileDisplayerTest, OpeningTruncatesAndLeavesTheEarlierFile)
{
    {
        FileDisplayer log;
        ASSERT_TRUE(log.OpenFile("a.txt"));
        log.WriteString("a long first session", true);
    }
    FileDisplayer log;
    ASSERT_TRUE(log.OpenFile("a.txt"));
    // The file is emptied by the opening itself, before anything is written.
    EXPECT_EQ(FileBytes("a.txt"), "");
    log.WriteString("one", true);
    ASSERT_TRUE(log.OpenFile("b.txt"));
    log.WriteString("two", true);
    EXPECT_EQ(FileBytes("a.txt"), "one\r\n");
    EXPECT_EQ(FileBytes("b.txt"), "two\r\n");

    // The name is in the Western code page, like every text of ours.
    ASSERT_TRUE(log.OpenFile("caf\xE9.txt"));
    // Byte E9 is "é" in code page 1252, so the file must be found under that name in Unicode.
    log.WriteString("three", false);
    EXPECT_EQ(FileBytes(QString::fromUtf8("café.txt")), "three");
}

TEST_F(FileDisplayerTest, AFileThatCannotBeCreatedTakesNothing)
{
    FileDisplayer log;
    ASSERT_TRUE(log.OpenFile("first.txt"));
    log.WriteString("kept", true);
    // Three ways to fail: a folder that does not exist, an empty name, and a name that is itself a
    // folder.
    for (const char* name : { "no/such/folder/log.txt", "", "." }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(log.OpenFile(name));
        // A failed open also ends the use of the earlier file, so the writes below go nowhere and
        // "first.txt" keeps just its one line.
        EXPECT_FALSE(log.IsOpen());
        log.WriteString("lost", true);
        log.WriteChar('x');
    }
    EXPECT_EQ(FileBytes("first.txt"), "kept\r\n");
    EXPECT_FALSE(QFile::exists("no"));
}

} // namespace

/*
 * Checks that settings written through Profile come back unchanged, both from memory and from the
 * file, and that bad keys, hand edits, damaged files and failed saves have defined results. The
 * fixture gives each test its own configuration folder, and Profile follows whichever environment
 * is current. To test what really reached the disk, a test writes, calls ReopenFromDisk and reads
 * again. Text is in the ANSI code page on the program's side and Unicode in the file.
 */
#include "platform/Profile.h"

#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Profile;

class ProfileTest : public testing::Test {
protected:
    // A settings file as a person would edit it, in place before the program reads it.
    static void WriteSettingsFile(const QByteArray& contents)
    {
        QString path = Profile::FilePath();
        // The folder does not exist until something has been saved, so it is made here first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Later reads parse the file afresh, as the next run of the program would.
    void ReopenFromDisk()
    {
        // The path has to be taken before the new environment is set up, because FilePath follows
        // the current one and would then name the copy's place.
        QString source = Profile::FilePath();
        ASSERT_TRUE(QFile::exists(source));
        // QSettings shares what it has parsed between objects that use the same path. A new folder
        // gives the file a path not yet read, so the values must come from its bytes.
        m_reopened.emplace();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Profile::FilePath()).path()));
        ASSERT_TRUE(QFile::copy(source, Profile::FilePath()));
    }

    testsupport::TempEnv m_env;
    // Declared after m_env and so destroyed before it, which ends the two environments in reverse
    // order.
    std::optional<testsupport::TempEnv> m_reopened;
};

TEST_F(ProfileTest, LivesInTheCurrentConfigFolder)
{
    EXPECT_EQ(Profile::FilePath(), m_env.configHome() + "/Verimont/Brevantia.conf");
    ASSERT_TRUE(Profile::WriteInt("Main/Runs", 1));
    EXPECT_TRUE(QFile::exists(m_env.configHome() + "/Verimont/Brevantia.conf"));
}

TEST_F(ProfileTest, SuccessiveEnvironmentsDoNotSeeEachOthersValues)
{
    {
        // This environment ends with the block, before the second one begins, so the values must
        // neither stay in memory nor carry over to the new folder.
        testsupport::TempEnv first;
        ASSERT_TRUE(Profile::WriteString("Main/Name", "first"));
        ASSERT_TRUE(Profile::WriteInt("Main/Count", 1));
        EXPECT_TRUE(Profile::FilePath().startsWith(first.configHome()));
    }
    testsupport::TempEnv second;
    EXPECT_TRUE(Profile::FilePath().startsWith(second.configHome()));
    EXPECT_FALSE(Profile::Contains("Main/Name"));
    EXPECT_EQ(Profile::ReadString("Main/Name", "none"), "none");
    EXPECT_EQ(Profile::ReadInt("Main/Count", 0), 0);
    ASSERT_TRUE(Profile::WriteInt("Main/Count", 2));
    EXPECT_TRUE(QFile::exists(second.configHome() + "/Verimont/Brevantia.conf"));
}

TEST_F(ProfileTest, AbsentKeysReadAsTheirFallbacks)
{
    EXPECT_FALSE(Profile::Contains("Main/Missing"));
    EXPECT_EQ(Profile::ReadString("Main/Missing"), "");
    EXPECT_EQ(Profile::ReadString("Main/Missing", "fallback"), "fallback");
    EXPECT_EQ(Profile::ReadInt("Main/Missing", -3), -3);
    // No value at all differs from an empty one, which reads as an empty vector.
    EXPECT_EQ(Profile::ReadBinary("Main/Missing"), std::nullopt);
}

TEST_F(ProfileTest, TextSurvivesTheFile)
{
    // Each text is one that the INI format could change: bytes above 127, a comma that makes a
    // list, outer blanks that get trimmed, the signs for keys and comments, line breaks, quotes,
    // and the marker QSettings itself puts before byte arrays.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "caf\xe9 \x80 \xff",
        "a, b",
        "  padded  ",
        "x=y;z#w",
        "line\nbreak\ttab",
        "back\\slash \"quoted\"",
        "@ByteArray(not bytes)",
        "[Section]",
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(Profile::WriteString("Texts/T" + std::to_string(i), texts[i])) << i;
    ReopenFromDisk();
    // The fallback "absent" keeps a lost empty text from passing as a kept one.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Profile::ReadString("Texts/T" + std::to_string(i), "absent"), texts[i]) << i;
}

TEST_F(ProfileTest, TextIsAnsiInsideAndUnicodeInTheFile)
{
    ASSERT_TRUE(Profile::WriteString("Main/Gr\xfc\xdf", "caf\xe9 \x80"));
    {
        // Reads the same file through QSettings directly to see the Unicode form: byte 0x80 is the
        // euro sign, U+20AC, in the Windows code page. The object ends with the block, which
        // writes its own change out before Profile reads it.
        QSettings raw(Profile::FilePath(), QSettings::IniFormat);
        EXPECT_EQ(raw.value(QStringLiteral("Main/Gr\u00fc\u00df")).toString(),
            QStringLiteral("caf\u00e9 \u20ac"));
        raw.setValue("Main/Foreign", QStringLiteral("na\u00efve \u2713"));
    }
    // A character the code page lacks reads as a question mark.
    EXPECT_EQ(Profile::ReadString("Main/Foreign"), "na\xefve ?");
}

TEST_F(ProfileTest, HandEditedFileReadsAsWritten)
{
    WriteSettingsFile("[Main]\n"
                      "Plain=42\n"
                      "Negative=-7\n"
                      "Padded= 5 \n"
                      "Word=abc\n"
                      "Trailing=12abc\n"
                      "Empty=\n"
                      "Huge=99999999999\n"
                      "Fraction=3.5\n"
                      "List=a, b\n");
    struct Case {
        const char* key;
        int expected;
    };
    // The whole value must be a number that fits an int, apart from blanks around it. So 12abc,
    // 3.5 and 99999999999, which is above 2147483647, all give the fallback of 99, which stands
    // for no value in the file.
    const Case cases[] = {
        { "Main/Plain", 42 },
        { "Main/Negative", -7 },
        { "Main/Padded", 5 },
        { "Main/Word", 99 },
        { "Main/Trailing", 99 },
        { "Main/Empty", 99 },
        { "Main/Huge", 99 },
        { "Main/Fraction", 99 },
        { "Main/List", 99 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Profile::ReadInt(c.key, 99), c.expected) << c.key;
    EXPECT_EQ(Profile::ReadString("Main/Word"), "abc");
    // QSettings takes an unquoted comma as a list separator, so the text has to be put together
    // again from its parts.
    EXPECT_EQ(Profile::ReadString("Main/List"), "a, b");
    // An empty value is still present: as text it is empty and the fallback is not used, though as
    // a number it is.
    EXPECT_EQ(Profile::ReadString("Main/Empty", "fallback"), "");
}

TEST_F(ProfileTest, NumbersSurviveTheFile)
{
    const int numbers[] = { 0, 1, -1, INT_MAX, INT_MIN };
    for (int n : numbers)
        ASSERT_TRUE(Profile::WriteInt("Numbers/N" + std::to_string(n), n));
    ReopenFromDisk();
    for (int n : numbers) {
        // The fallback is not one of the numbers, so a value that was lost cannot look right.
        EXPECT_EQ(Profile::ReadInt("Numbers/N" + std::to_string(n), 12345), n);
        EXPECT_EQ(Profile::ReadString("Numbers/N" + std::to_string(n)), std::to_string(n));
    }
}

TEST_F(ProfileTest, BytesSurviveTheFile)
{
    std::vector<std::uint8_t> every(256);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint8_t>(i);
    // Quotes, brackets, a backslash and a zero byte could end or alter the stored form too early
    // if they were not escaped.
    const std::vector<std::uint8_t> tricky = { ')', '(', '\\', '"', ',', 0, '\n', '@' };
    ASSERT_TRUE(Profile::WriteBinary("Bytes/Every", every));
    ASSERT_TRUE(Profile::WriteBinary("Bytes/Tricky", tricky));
    ASSERT_TRUE(Profile::WriteBinary("Bytes/Empty", {}));
    ReopenFromDisk();
    EXPECT_EQ(Profile::ReadBinary("Bytes/Every"), every);
    EXPECT_EQ(Profile::ReadBinary("Bytes/Tricky"), tricky);
    EXPECT_EQ(Profile::ReadBinary("Bytes/Empty"), std::vector<std::uint8_t>());
    EXPECT_TRUE(Profile::Contains("Bytes/Empty"));
}

TEST_F(ProfileTest, TextReadAsBytesGivesItsAnsiBytes)
{
    ASSERT_TRUE(Profile::WriteString("Main/Text", "\xe9\x80"));
    // The text is stored as Unicode, yet each character must come back as its single ANSI byte and
    // not as UTF-8, which would need two bytes for the first and three for the second.
    EXPECT_EQ(Profile::ReadBinary("Main/Text"), (std::vector<std::uint8_t> { 0xe9, 0x80 }));
}

TEST_F(ProfileTest, RemovedKeysStayRemoved)
{
    ASSERT_TRUE(Profile::WriteString("Main/Gone", "x"));
    ASSERT_TRUE(Profile::WriteString("Main/Kept", "y"));
    ASSERT_TRUE(Profile::WriteString("Other/Gone", "z"));
    EXPECT_TRUE(Profile::Contains("Main/Gone"));
    Profile::Remove("Main/Gone");
    EXPECT_FALSE(Profile::Contains("Main/Gone"));
    // The removal has to be in the file too, not only in memory. Other/Gone shares its last part
    // with the removed key and must stay.
    ReopenFromDisk();
    EXPECT_FALSE(Profile::Contains("Main/Gone"));
    EXPECT_EQ(Profile::ReadString("Main/Kept"), "y");
    EXPECT_EQ(Profile::ReadString("Other/Gone"), "z");
}

TEST_F(ProfileTest, KeysWithoutANameAreRefused)
{
    ASSERT_TRUE(Profile::WriteString("Main/Kept", "y"));
    // With the separators taken away nothing is left of these keys, so writes fail and reads give
    // their fallbacks.
    for (const char* key : { "", "/", "//", "\\" }) {
        EXPECT_FALSE(Profile::WriteString(key, "x")) << key;
        EXPECT_FALSE(Profile::WriteInt(key, 1)) << key;
        EXPECT_FALSE(Profile::WriteBinary(key, { 1 })) << key;
        EXPECT_FALSE(Profile::Contains(key)) << key;
        EXPECT_EQ(Profile::ReadString(key, "fallback"), "fallback") << key;
        EXPECT_EQ(Profile::ReadInt(key, 7), 7) << key;
        EXPECT_EQ(Profile::ReadBinary(key), std::nullopt) << key;
        // Such a key would otherwise name every key at once.
        Profile::Remove(key);
        EXPECT_EQ(Profile::ReadString("Main/Kept"), "y") << key;
    }
}

TEST_F(ProfileTest, WritesReportAFileThatCannotBeSaved)
{
    // A plain file where the folder should be stops the save even for an administrator.
    QFile blocker(m_env.configHome() + "/Verimont");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The folder cannot be made where a file of that name stands, so each kind of write has to
    // report the failure.
    EXPECT_FALSE(Profile::WriteString("Main/Name", "x"));
    EXPECT_FALSE(Profile::WriteInt("Main/Count", 1));
    EXPECT_FALSE(Profile::WriteBinary("Main/Bytes", { 1, 2 }));
    // A value that could not be saved must not be readable afterwards as if it had been.
    EXPECT_FALSE(Profile::Contains("Main/Name"));
    EXPECT_EQ(Profile::ReadInt("Main/Count", -1), -1);
}

// Bytes the settings layer cannot parse: a write that succeeds says so, and the file as it was
// is kept aside first, since the settings layer rewrites it from what it understood.
TEST_F(ProfileTest, AWriteOverAnUnparsableFileReportsWhatHappened)
{
    // The section bracket on the first line is never closed, and stray bytes follow further down.
    const QByteArray damaged("[RegStatus\nLDGL=E 2612301200\n\xff\xfe\x01[Reg");
    WriteSettingsFile(damaged);
    ReopenFromDisk();
    // The damage is confirmed on a copy under another name, so that this check does not load the
    // real file into QSettings before Profile writes to it.
    const QString probe = m_env.root() + "/probe.conf";
    ASSERT_TRUE(QFile::copy(Profile::FilePath(), probe));
    ASSERT_EQ(QSettings(probe, QSettings::IniFormat).status(), QSettings::FormatError);

    EXPECT_TRUE(Profile::WriteString("RegStatus/ABCD", "L 2612301200"));
    EXPECT_EQ(Profile::ReadString("RegStatus/ABCD"), "L 2612301200");
    // The second and third writes meet a file that the first has already rewritten in good form.
    EXPECT_TRUE(Profile::WriteString("RegStatus/ABCD", "N 2612301201"));
    EXPECT_EQ(Profile::ReadString("RegStatus/ABCD"), "N 2612301201");
    EXPECT_TRUE(Profile::WriteInt("Main/Count", 3));

    const QFileInfoList copies = QFileInfo(Profile::FilePath())
                                     .dir()
                                     .entryInfoList({ "Brevantia.conf.damaged-*" }, QDir::Files);
    // Three writes leave one copy, since only the first found a damaged file. The copy must hold
    // the old bytes exactly, including those the settings layer could not read.
    ASSERT_EQ(copies.size(), 1);
    QFile copy(copies[0].absoluteFilePath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
}

} // namespace

#include "reminders/RegFile.h"

#include "record/Field.h"
#include "support/TempEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

FieldTag Tag(const char* text)
{
    return FieldTag(std::string_view(text));
}

FieldList List(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    FieldList list;
    for (const auto& [tag, value] : fields)
        list.SetString(Tag(tag), value);
    return list;
}

Bytes ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same result as an empty one, so a test that must tell
    // them apart also checks QFile::exists or requires the bytes to be non-empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// ASSERT_TRUE needs a function returning void and leaves only this helper: a failed open marks the
// test as failed, but the caller carries on.
void WriteAll(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// One record as the file holds it: type and length little-endian, then the body.
Bytes Record(std::int16_t type, const std::string& body)
{
    // The length counts its own four-byte header, so "FNAMAda" gives 11 and the record starts 01
    // 00 0B 00. It has to fit 16 bits, which limits a body to 65531 bytes.
    auto length = static_cast<std::uint16_t>(body.size() + 4);
    Bytes out(body.size() + 4);
    out[0] = static_cast<std::uint8_t>(type & 0xFF);
    out[1] = static_cast<std::uint8_t>(type >> 8);
    out[2] = static_cast<std::uint8_t>(length & 0xFF);
    out[3] = static_cast<std::uint8_t>(length >> 8);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Qt reports the rights of the current user beside those of the owner. Masking out the User flags
// leaves a set that can be compared exactly.
QFile::Permissions ModeBits(const QString& path)
{
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

class RegFileTest : public ::testing::Test {
protected:
    testsupport::TempEnv env;
    QString Path() const { return env.dataHome() + "/Brevant.dat"; }
};

TEST_F(RegFileTest, FirstRegisterWritesVersionLastProductOneGroupAndTheGeneralFields)
{
    RegFile file;
    EXPECT_TRUE(QFile::exists(Path()));
    // Constructing the RegFile has already created the file without any records, and Load accepts
    // that as a valid start.
    EXPECT_TRUE(ReadAll(Path()).empty());
    ASSERT_TRUE(file.Load());
    file.FindOrCreateProduct(Tag("VRMT"), Tag("LDGL"));
    EXPECT_FALSE(file.IsLastProduct());
    file.MergeGeneral(List({ { "FNAM", "Ada" }, { "ADD2", "" } }));
    file.MergeProduct(List({ { "MFGR", "VRMT" }, { "PROD", "LDGL" }, { "VERS", "0550" } }));
    ASSERT_TRUE(file.Save());

    // The order in the file is not the order of the merges: products come before the general
    // fields although MergeGeneral ran first. The last-product body is 20 bytes, the
    // four-character code padded with 16 zeros, and the start record holds manufacturer and
    // product code with nothing between them.
    Bytes expected = Join({
        Record(2, std::string("\x00\x01", 2)), Record(5, "LDGL" + std::string(16, '\0')),
        Record(3, "VRMTLDGL"), Record(1, "MFGRVRMT"), Record(1, "PRODLDGL"), Record(1, "VERS0550"),
        Record(4, ""), Record(1, "FNAMAda"),
        Record(1, "ADD2"), // an empty value is a record of eight bytes
    });
    EXPECT_EQ(ReadAll(Path()), expected);
}

TEST_F(RegFileTest, TwoProductsShareTheGeneralFieldsAndKnowWhoSavedLast)
{
    {
        RegFile first;
        ASSERT_TRUE(first.Load());
        first.FindOrCreateProduct(Tag("VRMT"), Tag("LDGL"));
        first.MergeGeneral(List({ { "FNAM", "Ada" }, { "CITY", "Leeds" } }));
        first.MergeProduct(List({ { "MFGR", "VRMT" }, { "PROD", "LDGL" } }));
        ASSERT_TRUE(first.Save());
    }
    {
        RegFile second;
        ASSERT_TRUE(second.Load());
        EXPECT_EQ(second.GeneralFields().GetString(Tag("FNAM")), "Ada");
        second.FindOrCreateProduct(Tag("VRMT"), Tag("ATLS"));
        EXPECT_FALSE(second.IsLastProduct());
        second.MergeGeneral(List({ { "FNAM", "Ada" }, { "DAYS", "4" } }));
        second.MergeProduct(List({ { "MFGR", "VRMT" }, { "PROD", "ATLS" } }));
        ASSERT_TRUE(second.Save());
    }
    RegFile again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ProductCount(), 2);
    EXPECT_EQ(again.GeneralFields().GetString(Tag("CITY")), "Leeds");
    again.FindOrCreateProduct(Tag("VRMT"), Tag("ATLS"));
    EXPECT_TRUE(again.IsLastProduct());
    again.FindOrCreateProduct(Tag("VRMT"), Tag("LDGL"));
    EXPECT_FALSE(again.IsLastProduct());
    EXPECT_EQ(again.ProductCount(), 2);
}

TEST_F(RegFileTest, ProductFoundByTheFirstFourCharactersOfLongerCodes)
{
    RegFile file;
    // No product has been selected, so MergeProduct takes it from the MFGR and PROD values. Only
    // their first four characters count, VRMT and LDGL, which is why the lookup below finds this
    // product instead of making a second.
    file.MergeProduct(List({ { "MFGR", "VRMTX-long" }, { "PROD", "LDGL-5.5" }, { "rgit", "x" } }));
    FieldList* product = file.FindOrCreateProduct(Tag("VRMT"), Tag("LDGL"));
    EXPECT_EQ(product->GetString(Tag("rgit")), "x");
    EXPECT_EQ(file.ProductCount(), 1);
}

// An unknown type or a stray end record is stepped over and reading goes on. An impossible length,
// or a field too short for its tag, ends the reading. Load returns true in both situations and
// keeps the fields read before.
TEST_F(RegFileTest, UnknownRecordsAreSkippedAndDamageStopsTheReader)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> general; // tags read into the general list
    };
    Bytes good = Record(1, "FNAMAda");
    // LNAM follows some of the damaged records to prove that reading stopped there. The lengths
    // tried are 2 and 0, both less than the four-byte header, 0xFFFF, which is -1 as a signed
    // number, and 40 with only two bytes left. "AB" has a correct length but no room for a
    // four-character tag.
    const Case cases[] = {
        { "unknown type", Join({ Record(9, "whatever"), good }), { "FNAM" } },
        { "length below the header", Join({ good, Bytes { 1, 0, 2, 0 }, Record(1, "LNAMLin") }),
            { "FNAM" } },
        { "length zero", Join({ good, Bytes { 1, 0, 0, 0, 1, 0 } }), { "FNAM" } },
        { "negative length", Join({ good, Bytes { 1, 0, 0xFF, 0xFF } }), { "FNAM" } },
        { "runs past the data", Join({ good, Bytes { 1, 0, 40, 0, 'L', 'N' } }), { "FNAM" } },
        { "field without a tag", Join({ good, Record(1, "AB"), Record(1, "LNAMLin") }),
            { "FNAM" } },
        { "end without start", Join({ Record(4, ""), good }), { "FNAM" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(), c.bytes);
        RegFile file;
        ASSERT_TRUE(file.Load());
        ASSERT_EQ(file.GeneralFields().Count(), static_cast<int>(c.general.size()));
        for (std::size_t i = 0; i < c.general.size(); ++i)
            EXPECT_EQ(
                file.GeneralFields().At(static_cast<int>(i)).GetTag().ToString(), c.general[i]);
    }
}

TEST_F(RegFileTest, TruncatedAndRandomFilesNeverCrashAndKeepWhatCameBefore)
{
    RegFile model;
    model.FindOrCreateProduct(Tag("VRMT"), Tag("LDGL"));
    model.MergeGeneral(List({ { "FNAM", "Ada" }, { "LNAM", "Byron" }, { "CITY", "London" } }));
    model.MergeProduct(List({ { "MFGR", "VRMT" }, { "PROD", "LDGL" } }));
    Bytes whole = model.Serialize();
    // The general records come last: FNAM (11 bytes), LNAM (13) and CITY (14).
    const std::size_t ends[] = { whole.size() - 27, whole.size() - 14, whole.size() };
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        RegFile file(env.root() + "/cut.dat");
        const bool clean = file.Parse(whole.data(), n);
        if (n == whole.size()) {
            EXPECT_TRUE(clean);
        }
        int complete = 0;
        for (std::size_t end : ends)
            complete += end <= n ? 1 : 0;
        EXPECT_EQ(file.GeneralFields().Count(), complete) << "cut at " << n;
    }
    std::mt19937 rng(8101);
    for (int round = 0; round < 3000; ++round) {
        Bytes random(rng() % 400);
        for (auto& b : random)
            b = static_cast<std::uint8_t>(rng() % 8 == 0 ? rng() % 6 : rng());
        RegFile file(env.root() + "/random.dat");
        // Only that the walk ends, keeping what it could, is asked of random bytes.
        (void)file.Parse(random.data(), random.size());
    }
}

// A file whose records stop short of its end is copied aside, private, before the first save
// writes over it, and the fact is logged; a whole file is not.
TEST_F(RegFileTest, ADamagedFileIsKeptAsideBeforeItIsReplaced)
{
    Bytes good = Join({ Record(2, std::string("\x00\x01", 2)), Record(1, "FNAMAda") });
    std::mt19937 rng(4000);
    Bytes random(4000);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(rng());
    struct Case {
        const char* name;
        Bytes bytes;
        bool damaged;
    };
    const Case cases[] = {
        { "whole", good, false },
        { "truncated", Bytes(good.begin(), good.end() - 3), true },
        { "random", random, true },
    };
    static QStringList logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempEnv fresh;
        const QString path = fresh.dataHome() + "/Brevant.dat";
        WriteAll(path, c.bytes);
        logged.clear();
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
        RegFile file;
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.LoadHealth() == RegFile::Health::Damaged, c.damaged);
        file.MergeGeneral(List({ { "LNAM", "Lovelace" } }));
        ASSERT_TRUE(file.Save());
        ASSERT_TRUE(file.Save()); // one copy, however often it is saved
        qInstallMessageHandler(previous);

        const QFileInfoList copies
            = QDir(fresh.dataHome()).entryInfoList({ "Brevant.dat.damaged-*" }, QDir::Files);
        ASSERT_EQ(copies.size(), c.damaged ? 1 : 0);
        if (!c.damaged)
            continue;
        EXPECT_EQ(ReadAll(copies[0].absoluteFilePath()), c.bytes);
        EXPECT_EQ(ModeBits(copies[0].absoluteFilePath()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(logged.filter("damaged").size() >= 1) << logged.join('\n').toStdString();
    }
}

// A status file that cannot be read is never written over: its entries may all be there.
TEST_F(RegFileTest, AnUnreadableFileIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(Path())); // a folder where the file should be: unreadable by anyone
    RegFile file;
    EXPECT_FALSE(file.Load());
    EXPECT_EQ(file.LoadHealth(), RegFile::Health::Unreadable);
    file.MergeGeneral(List({ { "FNAM", "Ada" } }));
    EXPECT_FALSE(file.Save());
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

// Three hundred products of about 260 bytes each, then the general fields.
Bytes LargeFile()
{
    // One product takes 12 + 12 + 12 + 228 + 4 = 268 bytes, so 300 of them come to 80400, and the
    // two general fields add 27. The codes run from P100, the oldest, to P399.
    Bytes bytes;
    for (int i = 0; i < 300; ++i) {
        std::string code = "P" + std::to_string(100 + i);
        bytes = Join({ bytes, Record(3, "VRMT" + code), Record(1, "MFGRVRMT"),
            Record(1, "PROD" + code), Record(1, "NOTE" + std::string(220, 'n')), Record(4, "") });
    }
    return Join({ bytes, Record(1, "FNAMAda"), Record(1, "LNAMLovelace") });
}

std::vector<std::string> ProductCodes(const RegFile& file)
{
    std::vector<std::string> codes;
    for (int i = 0; i < file.ProductCount(); ++i)
        codes.push_back(file.Product(i).GetString(Tag("PROD")));
    return codes;
}

TEST_F(RegFileTest, ALargeFileKeepsTheNameAndDropsTheOldestProductsAtSave)
{
    Bytes large = LargeFile();
    ASSERT_GT(large.size(), 75000u);
    WriteAll(Path(), large);
    {
        RegFile file;
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.GeneralFields().GetString(Tag("LNAM")), "Lovelace");
        EXPECT_EQ(file.ProductCount(), 300);
        // The product running now is one of the oldest.
        file.FindOrCreateProduct(Tag("VRMT"), Tag("P101"));
        file.MergeGeneral(List({ { "CITY", "Leeds" } }));
        ASSERT_TRUE(file.Save());
    }
    Bytes saved = ReadAll(Path());
    EXPECT_LE(saved.size(), RegFile::kKeepLimit);
    EXPECT_GT(saved.size(), RegFile::kKeepLimit - 300);

    RegFile again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GeneralFields().GetString(Tag("FNAM")), "Ada");
    EXPECT_EQ(again.GeneralFields().GetString(Tag("LNAM")), "Lovelace");
    EXPECT_EQ(again.GeneralFields().GetString(Tag("CITY")), "Leeds");
    std::vector<std::string> codes = ProductCodes(again);
    ASSERT_GT(codes.size(), 100u);
    EXPECT_EQ(codes.front(), "P101");
    EXPECT_EQ(codes.back(), "P399");
    // The others kept are the newest, in their order.
    EXPECT_EQ(codes[1], "P" + std::to_string(400 - codes.size() + 1));
}

// Files the program did not write itself: what a load makes of them must come back from the
// next save as it was.
TEST_F(RegFileTest, WhatWasLoadedComesBackFromTheNextSave)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        { "a zero byte inside the codes",
            Join({ Record(3, "V\0MTL\0\0L"s), Record(1, "NOTEx"), Record(4, ""),
                Record(3, "V\0MTL\0GL"s), Record(1, "NOTEy"), Record(4, "") }) },
        { "a product field other than the header",
            Join({ Record(3, "VRMTAAAA"), Record(1, "PRODBBBB"), Record(1, "NOTEa"), Record(4, ""),
                Record(3, "VRMTAAAA"), Record(1, "PRODBBBB"), Record(1, "NOTEb"), Record(4, ""),
                Record(3, "VRMTBBBB"), Record(1, "VERS2"), Record(4, "") }) },
        { "a manufacturer field other than the header",
            Join({ Record(3, "VRMTAAAA"), Record(1, "MFGRXXXX"), Record(4, ""),
                Record(3, "XXXXAAAA"), Record(1, "NOTEz"), Record(1, "MFGRVRMT") }) },
    };
    auto state = [](const RegFile& file) {
        std::string out = "general";
        auto add = [&](const FieldList& list) {
            for (int i = 0; i < list.Count(); ++i)
                out += " " + list.At(i).GetTag().ToString() + "=" + std::string(list.At(i).View());
        };
        add(file.GeneralFields());
        for (int i = 0; i < file.ProductCount(); ++i) {
            out += " | product";
            add(file.Product(i));
        }
        return out;
    };
    for (const Case& c : cases) {
        WriteAll(Path(), c.file);
        RegFile first;
        ASSERT_TRUE(first.Load());
        ASSERT_TRUE(first.Save()) << c.name;
        RegFile second;
        ASSERT_TRUE(second.Load());
        EXPECT_EQ(state(second), state(first)) << c.name;
        EXPECT_EQ(second.LastProduct(), first.CurrentProduct()) << c.name;
    }
}

TEST_F(RegFileTest, ASaveRemovesTheTemporaryFilesOfKilledSaves)
{
    RegFile file;
    const Bytes saveStart = Record(2, std::string("\x00\x01", 2));
    struct LeftOver {
        QString name;
        Bytes content;
        bool old;
        bool removed;
    };
    // Each file that must stay fails a different condition. The suffix "backup" has six letters
    // and the file is old, so only its content protects it. ".old123" is old and starts like a
    // save, so only the digits in its suffix protect it. ".ZyXwVu" is protected by its age alone.
    const LeftOver leftOvers[] = {
        { Path() + ".aBcDeF", Join({ saveStart, Record(5, "PR") }), true, true },
        { Path() + ".QwErTy", {}, true, true },
        // A save of another wizard may still be writing it.
        { Path() + ".ZyXwVu", saveStart, false, false },
        // The user's own files.
        { Path() + ".backup", Bytes { 'm', 'y', ' ', 'n', 'o', 't', 'e', 's' }, true, false },
        { Path() + ".old123", saveStart, true, false },
    };
    for (const LeftOver& leftOver : leftOvers) {
        WriteAll(leftOver.name, leftOver.content);
        if (leftOver.old) {
            QFile aged(leftOver.name);
            ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
            ASSERT_TRUE(aged.setFileTime(
                QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }
    }
    // The RegFile was constructed before these files existed, so it is Save that has to find and
    // remove them.
    file.MergeGeneral(List({ { "FNAM", "Ada" } }));
    ASSERT_TRUE(file.Save());
    for (const LeftOver& leftOver : leftOvers)
        EXPECT_EQ(QFile::exists(leftOver.name), !leftOver.removed) << leftOver.name.toStdString();
}

TEST_F(RegFileTest, TheFileIsTheUsersAloneWhateverTheUmask)
{
    const QFile::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    mode_t old = umask(0);
    {
        RegFile file;
        EXPECT_EQ(ModeBits(Path()), kPrivate);
        file.MergeGeneral(List({ { "FNAM", "Ada" } }));
        EXPECT_TRUE(file.Save());
        EXPECT_EQ(ModeBits(Path()), kPrivate);
    }
    // A file an earlier version left readable to all is made private at the next save.
    QFile::setPermissions(Path(), kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    {
        RegFile file;
        ASSERT_TRUE(file.Load());
        EXPECT_TRUE(file.Save());
    }
    umask(old);
    EXPECT_EQ(ModeBits(Path()), kPrivate);
}

TEST_F(RegFileTest, AReadOnlyFileIsNeverWritten)
{
    WriteAll(Path(), Record(1, "FNAMAda"));
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    RegFile file;
    ASSERT_TRUE(file.Load());
    EXPECT_FALSE(file.IsWritable());
    file.MergeGeneral(List({ { "FNAM", "Changed" } }));
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(ReadAll(Path()), Record(1, "FNAMAda"));
}

TEST_F(RegFileTest, AFileThatVanishedIsNotCreatedAgain)
{
    RegFile file;
    // The constructor created the file. Once it is gone, Save must report failure and not bring it
    // back.
    QFile::remove(Path());
    EXPECT_FALSE(file.Save());
    EXPECT_FALSE(QFile::exists(Path()));
}

// Runs in a child process under a file-size limit; the parent checks the file afterwards.
TEST_F(RegFileTest, ChildSavesUnderAFileSizeLimit)
{
    QByteArray target = qgetenv("BREVANT_LIMITED_SAVE");
    if (target.isEmpty())
        GTEST_SKIP() << "only run as the child of InterruptedSaveLeavesTheOldFileWhole";
    std::signal(SIGXFSZ, SIG_IGN);
    RegFile file(QString::fromLocal8Bit(target));
    ASSERT_TRUE(file.Load());
    for (int i = 0; i < 200; ++i)
        file.MergeGeneral(
            List({ { ("F" + std::to_string(1000 + i)).c_str(), std::string(250, 'v').c_str() } }));
    std::exit(file.Save() ? 3 : 4);
}

TEST_F(RegFileTest, InterruptedSaveLeavesTheOldFileWhole)
{
    QString path = env.root() + "/limited.dat";
    {
        RegFile file(path);
        file.MergeGeneral(List({ { "FNAM", "Ada" }, { "LNAM", "Lovelace" } }));
        ASSERT_TRUE(file.Save());
    }
    Bytes before = ReadAll(path);
    // An empty result would make the last comparison worthless, since ReadAll also returns it for
    // a missing file.
    ASSERT_FALSE(before.empty());

    // The size limit and the ignored signal hold for a whole process, so the save runs in a child
    // started from this same test program. The variable tells the child test not to skip and which
    // file to save.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BREVANT_LIMITED_SAVE", path);
    child.setProcessEnvironment(environment);
    // 4 KiB is far below the 50 KiB the child writes, even when the library buffers.
    child.start("prlimit",
        { "--fsize=4096", "--", QCoreApplication::applicationFilePath(),
            "--gtest_filter=*ChildSavesUnderAFileSizeLimit" });
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 4) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(ReadAll(path), before);
}

} // namespace

/*
 * Starts the built programs as child processes and checks what a shell would see of them: exit
 * status, standard output and standard error. RunProgram does the starting and waiting and hands
 * back an Outcome, on which the tests state their expectations. Options common to the four
 * programs are checked once per entry of kPrograms, while the wizard's own behaviour, with no
 * display or drawing offscreen, has tests of its own. The last test starts no process: it drives
 * platform::CommandLine directly and reads its messages from string streams.
 */
#include "platform/CommandLine.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace {

using testsupport::TempEnv;

// One program under test: the file to start, the name it must give itself in its messages, and the
// edition its version line must state.
struct Program {
    const char* path;
    const char* name;
    const char* edition;
};

// Test names carry the program's name, never the bytes of its pointers.
void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

const Program kPrograms[] = {
    { BREVANT_PROGRAM_INTL, "brevant", "international" },
    { BREVANT_PROGRAM_US, "brevant-us", "United States" },
    { BREVANT_SCHEDULER_INTL, "brevant-scheduler", "international" },
    { BREVANT_SCHEDULER_US, "brevant-scheduler-us", "United States" },
};

// The defaults describe a run that never came to an end: status -1 equals none of the statuses
// expected here (0, 1 and 2), so a program that hangs or cannot be started fails its status check.
struct Outcome {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Runs a program to its end, with the environment given, settings kept apart from the user's.
Outcome RunProgram(const char* program, const QStringList& args,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Outcome run;
    // False both when the minute runs out and when the program could not be started. The second
    // wait lets the killed child end before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    // QProcess has been collecting both streams during the wait, so a child that prints a lot does
    // not block on a full pipe, and the text can be read once it has ended.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// GoogleTest builds a new fixture for each test, so env stands before the body runs. RunProgram's
// default environment is read anew at each call and therefore includes what env has set by then.
class CommandLineTest : public ::testing::TestWithParam<Program> {
protected:
    TempEnv env;
};

TEST_P(CommandLineTest, HelpAndVersionPrintAndEndWithZero)
{
    const Program& program = GetParam();
    Outcome help = RunProgram(program.path, { "--help" });
    EXPECT_EQ(help.status, 0);
    // The space after the name matters: without it "Usage: brevant" would also accept the usage of
    // brevant-us.
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: %1 ").arg(program.name)))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version"));
    EXPECT_EQ(help.err, "");

    Outcome version = RunProgram(program.path, { "--version" });
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
        QStringLiteral("%1 " BREVANT_VERSION " (%2 edition)\n").arg(program.name, program.edition));
}

TEST_P(CommandLineTest, AnUnknownOptionIsNamedWithTheUsageAndEndsWithTwo)
{
    const Program& program = GetParam();
    // A long option, a short one and a bare word, since each could take its own way through the
    // parser.
    for (const char* wrong : { "--frobnicate", "-x", "stray" }) {
        SCOPED_TRACE(wrong);
        Outcome run = RunProgram(program.path, { wrong });
        EXPECT_EQ(run.status, 2);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.out, "");
        const QString first = run.err.section('\n', 0, 0);
        EXPECT_TRUE(first.startsWith(QStringLiteral("%1: ").arg(program.name)));
        EXPECT_TRUE(first.contains(QStringLiteral("'%1'").arg(wrong))) << first.toStdString();
        // Section 0 to 0 is the first line alone, and from section 1 on is everything after it, so
        // the usage must begin directly on the second line.
        EXPECT_TRUE(run.err.section('\n', 1).startsWith("Usage: ")) << run.err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    FourPrograms, CommandLineTest, ::testing::ValuesIn(kPrograms), [](const auto& info) {
        // GoogleTest does not allow hyphens in test names. Without them the names still differ:
        // "brevant-scheduler-us" becomes "brevantschedulerus".
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

// QT_QPA_PLATFORM has to go as well, because a value such as "offscreen" inherited from the test
// run would let Qt start without any display.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(name);
    return env;
}

TEST(WizardCommandLine, WithoutADesktopSessionSaysSoInOneLineAndEndsWithTwo)
{
    TempEnv env;
    for (const char* program : { BREVANT_PROGRAM_INTL, BREVANT_PROGRAM_US }) {
        SCOPED_TRACE(program);
        Outcome run = RunProgram(program, {}, WithoutDisplay());
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, 2);
        // Exactly one line feed means one line of message, with no usage text or Qt output round
        // it.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("needs a desktop session"));
        EXPECT_TRUE(run.err.contains("make demo"));
        EXPECT_FALSE(run.err.contains("Reinstalling"));
    }
    // An installed copy has no source tree to run a demo from.
    const QString installed = env.root() + "/bin/brevant";
    ASSERT_TRUE(QDir().mkpath(env.root() + "/bin"));
    // The copy keeps the permissions of the original, so it can be run. QFile::copy makes no
    // folders, hence the mkpath before it.
    ASSERT_TRUE(QFile::copy(BREVANT_PROGRAM_INTL, installed));
    Outcome elsewhere = RunProgram(installed.toStdString().c_str(), {}, WithoutDisplay());
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_TRUE(elsewhere.err.contains("needs a desktop session")) << elsewhere.err.toStdString();
    EXPECT_FALSE(elsewhere.err.contains("make demo")) << elsewhere.err.toStdString();
    // Told to use X11 with no X display is the same.
    QProcessEnvironment xcb = WithoutDisplay();
    xcb.insert("QT_QPA_PLATFORM", "xcb");
    Outcome run = RunProgram(BREVANT_PROGRAM_INTL, {}, xcb);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("needs a desktop session")) << run.err.toStdString();
    // Help needs no display.
    EXPECT_EQ(RunProgram(BREVANT_PROGRAM_INTL, { "--help" }, WithoutDisplay()).status, 0);
}

// Qt's offscreen platform draws without a display, so --grab can write a picture on a machine that
// has no desktop.
QProcessEnvironment Offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

TEST(WizardCommandLine, ScriptReadsThePagesFromTheFileAndTheFlagOfTheSchedulerIsIgnored)
{
    TempEnv env;
    QTemporaryDir dir;
    const QString shipped = dir.filePath("shipped.png");
    const QString flagged = dir.filePath("flagged.png");
    const QString french = dir.filePath("french.png");
    ASSERT_EQ(RunProgram(BREVANT_PROGRAM_INTL, { "--grab", shipped }, Offscreen()).status, 0);
    ASSERT_EQ(
        RunProgram(BREVANT_PROGRAM_INTL, { "/FLAGS=R", "--grab", flagged }, Offscreen()).status, 0);
    const QString script = BREVANT_SOURCE_DIR "/resources/intl/TEXT/PAGESFR";
    Outcome run
        = RunProgram(BREVANT_PROGRAM_INTL, { "--script", script, "--grab", french }, Offscreen());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    const QImage first(shipped);
    EXPECT_EQ(first.size(), QSize(640, 460));
    // QImage compares size and pixels, so equal pictures show that /FLAGS=R changed nothing on the
    // page.
    EXPECT_EQ(QImage(flagged), first);
    // The French welcome page, not the English one of the resources.
    EXPECT_EQ(QImage(french).size(), QSize(640, 460));
    // A picture that failed to load would differ from the first one too; the size check above
    // rules that out.
    EXPECT_NE(QImage(french), first);

    Outcome missing
        = RunProgram(BREVANT_PROGRAM_INTL, { "--script", dir.filePath("none") }, Offscreen());
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains(dir.filePath("none"))) << missing.err.toStdString();

    // A script that makes no window leaves nothing to grab, and says so.
    QFile windowless(dir.filePath("windowless"));
    ASSERT_TRUE(windowless.open(QIODevice::WriteOnly));
    windowless.write(">CMNT no window here\n>END\n");
    // Closing writes out what is buffered, so the child process reads the whole script.
    windowless.close();
    const QString nothing = dir.filePath("nothing.png");
    Outcome empty = RunProgram(BREVANT_PROGRAM_INTL,
        { "--script", windowless.fileName(), "--grab", nothing }, Offscreen());
    // Status 1, not 2: the command line was in order and the script could be read, but the run had
    // nothing to show for it.
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("nothing to grab")) << empty.err.toStdString();
    EXPECT_FALSE(QFile::exists(nothing));
}

TEST(CommandLineParse, ValuesSwitchesAndPassedOnOptions)
{
    platform::CommandLine line("prog", "intl", "A test.");
    line.AddOption({ "--script", "FILE", "the script", true });
    // Only the beginning is registered, and "/FLAGS=R" below is accepted whatever follows the
    // equals sign.
    line.AcceptIgnored("/FLAGS=");
    line.PassOn("-platform");
    std::ostringstream out, err;
    // No value means the program should carry on; a value is the status to end with, as the 2
    // further down for an option without its argument.
    EXPECT_EQ(line.Parse({ "--script=a.txt", "/FLAGS=R", "-platform", "offscreen" }, out, err),
        std::nullopt);
    EXPECT_EQ(line.Value("--script"), "a.txt");
    // The list has the form of an argv: the program's name first, then the passed-on option
    // together with the argument that follows it.
    EXPECT_EQ(line.PassedOn(), (std::vector<std::string> { "prog", "-platform", "offscreen" }));
    EXPECT_EQ(line.Parse({ "--script" }, out, err), 2);
    EXPECT_NE(err.str().find("prog: option '--script' needs FILE"), std::string::npos);
    // The option was added with true as its last field, and the usage lists it under the
    // development heading.
    EXPECT_NE(line.Usage().find("Development options:\n  --script FILE"), std::string::npos);
}

} // namespace

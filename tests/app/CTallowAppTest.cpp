/*
 * Checks application start-up at three levels: over a recording host that logs the calls made on
 * it, with the real window in this process, and as separate child processes. The in-process tests
 * build the application, require InitInstance to succeed, then inspect the interpreter, the window
 * or the log. The string tables and the default locale outlive each application object, so tests
 * that depend on them reset them afterwards.
 */
#include "app/CTallowApp.h"

#include "app/RegWind.h"
#include "platform/MessageBox.h"
#include "progress/TextDisplayer.h"
#include "script/NimStringTable.h"
#include "script/PageScriptMgr.h"
#include "script/RecordingHost.h"

#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testsupport::RecordingHost;
using Lines = std::vector<std::string>;

// Qt keeps a reference to argc and reads argv for as long as the application object lives, so
// these stay at namespace scope.
int g_argc = 1;
char g_program[] = "brevant";
char* g_argv[] = { g_program, nullptr };

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CTallowApp, StartsOverTheShippedScriptInOrder)
{
    auto owned = std::make_unique<RecordingHost>();
    // The host moves into the application below, so this pointer is good only while the
    // application lives; the counter sits outside the block to be read after that.
    RecordingHost* host = owned.get();
    int destroyed = 0;
    host->destroyCount = &destroyed;
    {
        CTallowApp app(g_argc, g_argv, std::move(owned));
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.organizationName(), "Verimont");
        EXPECT_EQ(app.applicationName(), "Brevant");
        EXPECT_EQ(platform::MessageBox::DefaultCaption(), "Brevant");
        ASSERT_NE(app.Displayer(), nullptr);
        // The window is given the application's displayer to log to.
        EXPECT_EQ(host->applicationLog, app.Displayer());

        ASSERT_NE(app.Interpreter(), nullptr);
        EXPECT_EQ(app.Interpreter()->ListCount(), 11); // with the language list
        EXPECT_NE(app.Interpreter()->FindList("Country"), nullptr);
        EXPECT_EQ(app.Interpreter()->FindList("State"), nullptr); // the United States list
        EXPECT_TRUE(app.HasWindow());

        const Lines& log = host->log;
        EXPECT_EQ(host->Calls("CreateWindow"),
            (Lines { "CreateWindow HOLD 0 0 640 460 0 Ledgerline 5.5 Registration" }));
        for (const char* header : { "MFGR VRMT", "PROD LDGL", "PRNM Ledgerline 5.5", "VERS 0550" })
            EXPECT_TRUE(Contains(log, std::string("SetFieldIn H ") + header)) << header;
        EXPECT_TRUE(host->Calls("SetFieldIn U").empty()); // "_CAL _" sets nothing
        EXPECT_TRUE(Contains(log, "SetMailOption off"));
        EXPECT_TRUE(Contains(log, "DefineConstraint FNAM 1 0 32"));
        EXPECT_EQ(log.back(), "ShowFirstPage");
        // Still zero here, so the 1 checked after the block can only come from the application's
        // end.
        EXPECT_EQ(destroyed, 0);
    }
    // The window is destroyed once, with the application.
    EXPECT_EQ(destroyed, 1);
    ClearStringTables();
}

TEST(CTallowApp, ScriptWithoutWindowLeavesNothingToRun)
{
    auto host = std::make_unique<RecordingHost>();
    // The script defines a list and a header but no window. The list shows that it ran; the header
    // has no window to go to, so no SetFieldIn is logged.
    host->scripts["PAGES"] = ">LIST Only\none\n>SETHEADER PROD LDGL\n>END\n";
    int destroyed = 0;
    host->destroyCount = &destroyed;
    {
        RecordingHost* seen = host.get();
        CTallowApp app(g_argc, g_argv, std::move(host));
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(app.HasWindow());
        EXPECT_EQ(app.Interpreter()->ListCount(), 1);
        EXPECT_TRUE(seen->Calls("SetFieldIn").empty());
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(CTallowApp, RealWizardComesUpAndEndsWithCodeZero)
{
    CTallowApp app(g_argc, g_argv);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.HasWindow());
    RegWind* window = app.Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(640, 460));
    // The task bar and the window manager show the program's icon.
    EXPECT_EQ(window->windowIcon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
        QImage(":/ICON/128").convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(window->windowTitle(), "Ledgerline 5.5 Registration"); // page 0 names the window
    EXPECT_EQ(window->Headers().GetString(FieldTag(std::string_view("PROD"))), "LDGL");
    EXPECT_FALSE(window->MailOption());
    EXPECT_EQ(window->Interpreter(), app.Interpreter());
    // The finish command posts the quit; the loop then ends with code 0.
    window->HandleEvent(window, RegWind::kCmdFinish, 0);
    // The quit has to be posted: a direct quit() before exec() has no effect, and the loop would
    // then never end.
    EXPECT_EQ(app.exec(), 0);
}

TEST(CTallowApp, StartsInTheLocalesLanguageWhenTheScriptOffersIt)
{
    struct Case {
        const char* locale;
        const char* title;
    };
    // Only French has a title of its own here; de_DE expects the same English title as en_GB,
    // which covers the fallback.
    const Case cases[] = {
        { "fr_FR", "Enregistrement de Ledgerline 5.5" },
        { "en_GB", "Ledgerline 5.5 Registration" },
        { "de_DE", "Ledgerline 5.5 Registration" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the application is built, so that start-up already sees this locale.
        QLocale::setDefault(QLocale(c.locale));
        {
            CTallowApp app(g_argc, g_argv);
            ASSERT_TRUE(app.InitInstance());
            ASSERT_TRUE(app.HasWindow());
            EXPECT_EQ(app.Window()->windowTitle().toStdString(), c.title);
        }
        ClearStringTables();
    }
    QLocale::setDefault(QLocale::c());
}

TEST(CTallowApp, BothProgramsStartAndKeepRunning)
{
    // Each program reads its script and shows its window; it must still be up, not crashed,
    // when it is stopped from outside. Extra arguments (the scheduler adds one) are ignored.
    for (const char* program : { BREVANT_PROGRAM_INTL, BREVANT_PROGRAM_US }) {
        SCOPED_TRACE(program);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the programs show their windows without a display server.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(program, { "/FLAGS=R" });
        ASSERT_TRUE(process.waitForStarted(30000));
        // False means the two seconds ran out with the program still up. The streamed error output
        // is read only when this check fails, so otherwise it remains for the last check.
        EXPECT_FALSE(process.waitForFinished(2000)) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished(30000);
        // Anything written to standard error fails the test, even a mere Qt warning.
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
    }
}

} // namespace

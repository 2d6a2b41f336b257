/*
 * Checks which addresses platform::Shell hands on to be opened and that a program's arguments
 * arrive unchanged. A recorder stands in for the real launch, so each test sees exactly what would
 * have been started.
 */
#include "platform/Shell.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Shell, OpensOnlyWebAndMailAddresses)
{
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        { "http://register.verimont.example/ledgerline", true },
        { "https://register.verimont.example/?p=LDGL&v=0550", true },
        { "HTTPS://register.verimont.example/", true },
        { "mailto:register@verimont.example", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "register.verimont.example", false },
        { "http://", false },
        { "mailto:", false },
        { "", false },
        { "ftp://files.verimont.example/", false },
    };
    std::vector<QString> opened;
    // The recorder answers true to whatever reaches it, so a false from openUrl is the shell's own
    // refusal.
    testsupport::RecordingShell shell([&](const QString& what, const QStringList&) {
        opened.push_back(what);
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The list grows over all the cases, so each one compares with the count before it: a
        // refused address must also add nothing.
        std::size_t before = opened.size();
        EXPECT_EQ(platform::Shell::openUrl(c.address), c.opened);
        EXPECT_EQ(opened.size(), before + (c.opened ? 1 : 0));
    }
}

TEST(Shell, StartsProgramsWithTheirArgumentsAsGiven)
{
    QString program;
    QStringList arguments;
    testsupport::RecordingShell shell([&](const QString& what, const QStringList& args) {
        program = what;
        arguments = args;
        return true;
    });
    // The semicolon, the spaces and $HOME must arrive as plain text, in two arguments, with
    // nothing split or expanded.
    EXPECT_TRUE(
        platform::Shell::startProgram("/opt/brevant/brevant", { "a b; rm -rf x", "$HOME" }));
    EXPECT_EQ(program, "/opt/brevant/brevant");
    EXPECT_EQ(arguments, (QStringList { "a b; rm -rf x", "$HOME" }));
    EXPECT_FALSE(platform::Shell::startProgram("", {}));
    EXPECT_FALSE(platform::Shell::programPath().isEmpty());
}

} // namespace

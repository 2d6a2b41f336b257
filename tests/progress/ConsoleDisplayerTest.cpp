/*
 * Runs the write rules that displayers have in common on a text edit and on a log file.
 * Clear-first decides whether a string replaces the text or is added to it, and the minimum
 * interval spaces strings out but leaves single characters alone.
 */
#include "progress/TextDisplayer.h"

#include "comms/FileBytes.h"
#include "comms/FileDisplayer.h"
#include "comms/QStringPrinter.h"
#include "platform/Clock.h"
#include "platform/Pause.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

using commstest::FileBytes;
using platform::Clock;
using platform::Pause;

constexpr const char* kLog = "log.txt";

// The shared write logic of the displayers, as an edit control shows it beside a file.
class DisplayerTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;
    testsupport::ScaledPauses m_pauses;

    void SetUp() override { ASSERT_TRUE(m_file.OpenFile(kLog)); }
    void TearDown() override
    {
        m_clock.Set(std::nullopt);
        m_pauses.SetFactor(1.0);
    }

    std::string Logged() const { return FileBytes(kLog).value_or("<no file>"); }

    // Declared before m_file, so the file is destroyed before the environment is.
    testsupport::TempEnv m_env;
    FileDisplayer m_file;
};

TEST_F(DisplayerTest, ClearFirstReplacesInsteadOfAppending)
{
    QPlainTextEdit edit;
    TextDisplayer console;
    console.SetTargetWindow(&edit);

    // SetClearFirst returns the previous setting: false here, and true when it is switched off
    // below.
    for (Displayer* d : { static_cast<Displayer*>(&console), static_cast<Displayer*>(&m_file) })
        EXPECT_FALSE(d->SetClearFirst(true));
    for (Displayer* d : { static_cast<Displayer*>(&console), static_cast<Displayer*>(&m_file) }) {
        d->WriteString("A", true);
        d->WriteString("B", true);
    }
    EXPECT_EQ(edit.toPlainText(), "B");
    // A file cannot be cleared, but clear-first still leaves out the line ends.
    EXPECT_EQ(Logged(), "AB");

    // Back in append mode, C joins the B already shown and its line end puts D on the next line.
    EXPECT_TRUE(console.SetClearFirst(false));
    console.WriteString("C", true);
    console.WriteString("D", false);
    EXPECT_EQ(edit.toPlainText(), "BC\nD");
}

TEST_F(DisplayerTest, WriteCharIgnoresClearFirstAndTheInterval)
{
    QPlainTextEdit edit;
    TextDisplayer console;
    console.SetTargetWindow(&edit);
    console.SetClearFirst(true);
    console.SetMinInterval(15);
    m_clock.Set(1000);

    console.WriteString("Dialling", true);
    // If clear-first applied to characters, only the last dot would be left. If the interval did,
    // the write time would move on from 1000.
    console.WriteChar('.');
    console.WriteChar('.');
    EXPECT_EQ(edit.toPlainText(), "Dialling..");
    EXPECT_EQ(console.LastWriteTime(), 1000);
}

} // namespace

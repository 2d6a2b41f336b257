/*
 * Runs damaged copies of the shipped scripts through PageScriptMgr and passes when every run
 * returns. One test cuts both editions at each length, the other makes random edits to one
 * edition, and both hand their text to RunOver, which builds a new stream, host and manager for
 * each input. What a run produces is not checked, so a fault shows as a crash, a hang or a
 * sanitizer report.
 */
#include "platform/MessageBox.h"
#include "script/NimStrStream.h"
#include "script/NimStringTable.h"
#include "script/PageScriptMgr.h"
#include "script/RecordingHost.h"

#include "support/ShippedScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

using testsupport::ShippedScript;

// One run over the bytes, read in place from an exactly sized heap copy so that the address
// sanitizer sees any read past the end.
void RunOver(const std::string& text)
{
    // make_unique zeroes the array, so the extra byte ends the text with a null; the length given
    // to the stream leaves it out.
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), bytes.get());
    NimStrStream in(bytes.get(), text.size());
    testsupport::RecordingHost host;
    PageScriptMgr mgr(&in, host);
    mgr.Run();
    mgr.Reset();
}

class ScriptRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MessageBox::InstallRecorder(); }
    void TearDown() override
    {
        platform::MessageBox::RemoveRecorder();
        ClearStringTables();
    }
};

TEST_F(ScriptRobustnessTest, EveryPrefixOfTheShippedScriptsEnds)
{
    for (const char* edition : { "intl", "us" }) {
        std::string script = ShippedScript(edition);
        ASSERT_GT(script.size(), 1000u) << edition;
        // n runs from the empty text to the whole script, both included.
        for (std::size_t n = 0; n <= script.size(); ++n)
            RunOver(script.substr(0, n));
    }
}

TEST_F(ScriptRobustnessTest, MutatedScriptsEnd)
{
    const std::string script = ShippedScript("intl");
    ASSERT_FALSE(script.empty());
    // Bytes the reader gives meaning to are the likeliest to find a fault.
    const std::string interesting = ">\n\r\t _-+0x9\\_^|";
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(20261222);
    for (int round = 0; round < 3000; ++round) {
        std::string text = script;
        int edits = 1 + static_cast<int>(rng() % 8);
        // An erase can empty the text, and rng() % 0 would be undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 5) {
            case 0:
                text[at] = interesting[rng() % interesting.size()];
                break;
            case 1:
                text[at] = static_cast<char>(rng() % 256);
                break;
            case 2:
                text.erase(at, 1 + rng() % 40);
                break;
            case 3:
                text.insert(
                    at, std::string(1 + rng() % 1200, interesting[rng() % interesting.size()]));
                break;
            default: {
                std::size_t from = rng() % text.size();
                text.insert(at, text.substr(from, 1 + rng() % 200));
                break;
            }
            }
        }
        RunOver(text);
    }
}

} // namespace

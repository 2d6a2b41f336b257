// Continue from the personal page of the international wizard to the next page and Back
// again, as the buttons do it: collect, validate, fill and show, with the pages painted. One
// iteration is two page changes.
#include "app/RegWind.h"
#include "app/WizardHost.h"
#include "elements/CHoverButton.h"
#include "elements/NimEdit.h"
#include "elements/NimRegPage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

NimControl* Button(RegWind& window, const char* tag)
{
    // The page is looked up at every call, so the same tag finds the button of whichever page is
    // current at that moment.
    return dynamic_cast<NimControl*>(
        window.CurrentPage()->FindByTag(FieldTag(std::string_view(tag))));
}

void Press(RegWind& window, const char* tag)
{
    NimControl* button = Button(window, tag);
    // Sends the button's own command, so no mouse event or screen position is involved.
    button->BroadcastEvent(button->GetCommand(), 0);
    // Delivers what the command left queued, repaints among it, so that painting falls inside the
    // timed loop.
    QApplication::processEvents();
}

void BM_PageChangeForwardAndBack(benchmark::State& state)
{
    WizardHost host;
    std::string_view pages = platform::Resources::Text("PAGES").value_or("");
    NimStrStream in(pages);
    PageScriptMgr mgr(&in, host);
    mgr.Run();
    RegWind& window = *mgr.Window();
    window.show();
    // Leaves the opening page, so that the values below go to the personal page, index 1.
    // FindByTag's result is used directly, so each tag must be on that page.
    Press(window, "-CBT");
    for (auto [tag, text] :
        { std::pair { "FNAM", "Ada" }, { "LNAM", "Lovelace" }, { "ADD1", "12 St James's Square" },
            { "CITY", "London" }, { "ZIPC", "SW1Y 4JH" }, { "CTRY", "United Kingdom" },
            { "DAYS", "10" }, { "MNTH", "December" }, { "YEAR", "2026" } })
        window.CurrentPage()->FindByTag(FieldTag(std::string_view(tag)))->SetValueText(text);
    // Each iteration ends on the page it began on, which lets the next one repeat the same two
    // changes.
    for (auto _ : state) {
        Press(window, "-CBT");
        Press(window, "-PBT");
    }
    // Had Continue been refused, the Back after it would have moved on from page 1 to page 0, so
    // the index tells whether both presses worked.
    if (window.CurrentPageIndex() != 1)
        state.SkipWithError("the wizard did not come back to the personal page");
    host.DestroyWindow(&window);
}

BENCHMARK(BM_PageChangeForwardAndBack)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Set before the application exists, so that settings and data go to the temporary folder and
    // not to the user's own.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::MessageBox::InstallRecorder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Continue from the personal page of the international wizard to the next page and Back
// again, as the buttons do it: collect, validate, fill and show, with the pages painted; and
// the same two changes in a QWizard of six pages of ordinary widgets, the baseline. One
// iteration is two page changes. Then the first Continue of a fresh wizard, after the person
// has read the first page (the program idle for a moment), against a fresh QWizard's first
// Next: the next page is seen for the first time, its pictures never drawn before.
#include "Goals.h"
#include "QWizardBaseline.h"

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
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// A page change at most 0.6 times as long as the QWizard's.
constexpr double kAgainstQWizard = 0.6;

double g_wizardMs = 0;
double g_qwizardMs = 0;
bool g_cameBack = false;

double MillisecondsPerIteration(const benchmark::State& state, double seconds)
{
    return state.iterations() > 0 ? seconds * 1000.0 / double(state.iterations()) : 0;
}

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
    Press(window, "-CBT");
    for (auto [tag, text] : { std::pair { "FNAM", "Ada" }, { "LNAM", "Lovelace" },
             { "ADD1", "12 St James's Square" }, { "CITY", "London" }, { "ZIPC", "SW1Y 4JH" },
             { "CTRY", "United Kingdom" }, { "PHON", "020 7946 0000" }, { "DAYS", "10" },
             { "MNTH", "December" }, { "YEAR", "2026" } })
        window.CurrentPage()->FindByTag(FieldTag(std::string_view(tag)))->SetValueText(text);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Press(window, "-CBT");
        Press(window, "-PBT");
    }
    g_wizardMs = MillisecondsPerIteration(
        state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    g_cameBack = window.CurrentPageIndex() == 1;
    if (!g_cameBack)
        state.SkipWithError("the wizard did not come back to the personal page");
    host.DestroyWindow(&window);
}

void BM_QWizardPageChangeForwardAndBack(benchmark::State& state)
{
    std::unique_ptr<QWizard> wizard = baseline::SixPageWizard();
    wizard->show();
    wizard->next();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        wizard->next();
        QApplication::processEvents();
        wizard->back();
        QApplication::processEvents();
    }
    g_qwizardMs = MillisecondsPerIteration(
        state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

constexpr int kFreshWizards = 15;

// The person reads the page: the program has the time to itself.
void Idle()
{
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double FirstVisitMs()
{
    std::vector<double> times;
    std::string_view pages = platform::Resources::Text("PAGES").value_or("");
    for (int i = 0; i < kFreshWizards; ++i) {
        WizardHost host;
        NimStrStream in(pages);
        PageScriptMgr mgr(&in, host);
        mgr.Run();
        RegWind& window = *mgr.Window();
        window.show();
        Idle();
        const auto start = std::chrono::steady_clock::now();
        Press(window, "-CBT");
        times.push_back(MsSince(start));
        const bool moved = window.CurrentPageIndex() == 1;
        host.DestroyWindow(&window);
        if (!moved)
            return 0;
    }
    return Median(times);
}

double QWizardFirstVisitMs()
{
    std::vector<double> times;
    for (int i = 0; i < kFreshWizards; ++i) {
        std::unique_ptr<QWizard> wizard = baseline::SixPageWizard();
        wizard->show();
        Idle();
        const auto start = std::chrono::steady_clock::now();
        wizard->next();
        QApplication::processEvents();
        times.push_back(MsSince(start));
    }
    return Median(times);
}

BENCHMARK(BM_PageChangeForwardAndBack)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QWizardPageChangeForwardAndBack)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::MessageBox::InstallRecorder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double firstVisit = FirstVisitMs();
    const double qwizardFirstVisit = QWizardFirstVisitMs();
    // Each iteration is two changes; the table gives one.
    return bench::Report({ { "page change against the QWizard", g_cameBack ? g_wizardMs / 2 : 0,
                               g_qwizardMs / 2, "ms", kAgainstQWizard },
        { "first visit of the next page vs the QWizard's", firstVisit, qwizardFirstVisit, "ms",
            kAgainstQWizard } });
}

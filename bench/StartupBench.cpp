// Start-up and memory of the wizard against its baselines: a QWizard of six pages of ordinary
// widgets, and the least Qt program showing one 640 x 460 frameless picture with one line of
// text. All as whole processes, from exec to the first paint of the window, on the offscreen
// platform, taken in turn so that a drift of the machine touches each alike.
#include "Goals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// First paint at most as late as the QWizard's and 1.3 times the picture with text; resident
// memory at most 1.1 times the QWizard's.
constexpr double kTimeAgainstQWizard = 1.0;
constexpr double kTimeAgainstPicture = 1.3;
constexpr double kMemoryAgainstQWizard = 1.1;

QProcessEnvironment g_environment;

struct Figures {
    double wizardMs = 0;
    double bareMs = 0;
    double wizardMb = 0;
    double bareMb = 0;
    double captionMs = 0;
    double qwizardMs = 0;
    double qwizardMb = 0;
};
Figures g_figures;

bool RunToFirstPaint(const char* program, double& ms, double& mb, const QStringList& args = {})
{
    QProcess process;
    process.setProcessEnvironment(g_environment);
    long long start = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    process.start(QString::fromLocal8Bit(program), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    long long painted = 0;
    long rss = 0;
    if (std::sscanf(
            process.readAllStandardOutput().constData(), "painted %lld rss_kb %ld", &painted, &rss)
        != 2)
        return false;
    ms = double(painted - start) / 1e6;
    mb = double(rss) / 1024.0;
    return true;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    std::vector<double> wizardMs, bareMs, wizardMb, bareMb, captionMs, qwizardMs, qwizardMb;
    for (auto _ : state) {
        double ms = 0;
        double mb = 0;
        if (!RunToFirstPaint(BREVANT_WIZARD_PROBE, ms, mb)) {
            state.SkipWithError("the wizard did not paint");
            return;
        }
        wizardMs.push_back(ms);
        wizardMb.push_back(mb);
        if (!RunToFirstPaint(BREVANT_BARE_PROBE, ms, mb)) {
            state.SkipWithError("the bare program did not paint");
            return;
        }
        bareMs.push_back(ms);
        bareMb.push_back(mb);
        if (!RunToFirstPaint(BREVANT_BARE_PROBE, ms, mb, { "--caption" })) {
            state.SkipWithError("the bare program with a caption did not paint");
            return;
        }
        captionMs.push_back(ms);
        if (!RunToFirstPaint(BREVANT_QWIZARD_PROBE, ms, mb)) {
            state.SkipWithError("the QWizard did not paint");
            return;
        }
        qwizardMs.push_back(ms);
        qwizardMb.push_back(mb);
    }
    g_figures = { Median(wizardMs), Median(bareMs), Median(wizardMb), Median(bareMb),
        Median(captionMs), Median(qwizardMs), Median(qwizardMb) };
    state.counters["wizard_ms"] = g_figures.wizardMs;
    state.counters["bare_ms"] = g_figures.bareMs;
    state.counters["time_ratio"] = g_figures.wizardMs / g_figures.bareMs;
    state.counters["bare_caption_ms"] = g_figures.captionMs;
    state.counters["wizard_MB"] = g_figures.wizardMb;
    state.counters["bare_MB"] = g_figures.bareMb;
    state.counters["memory_ratio"] = g_figures.wizardMb / g_figures.bareMb;
    state.counters["qwizard_ms"] = g_figures.qwizardMs;
    state.counters["qwizard_MB"] = g_figures.qwizardMb;
}

BENCHMARK(BM_StartupToFirstPaint)->Iterations(21)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    g_environment = QProcessEnvironment::systemEnvironment();
    g_environment.insert("QT_QPA_PLATFORM", "offscreen");
    g_environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    g_environment.insert("XDG_DATA_HOME", home.filePath("data"));
    g_environment.insert("XDG_RUNTIME_DIR", home.path());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = g_figures;
    return bench::Report({
        { "first paint against the QWizard", f.wizardMs, f.qwizardMs, "ms", kTimeAgainstQWizard },
        { "first paint against picture and text", f.wizardMs, f.captionMs, "ms",
            kTimeAgainstPicture },
        { "resident memory at first paint vs QWizard", f.wizardMb, f.qwizardMb, "MB",
            kMemoryAgainstQWizard },
    });
}

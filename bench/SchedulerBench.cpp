// The scheduler runs at every login, so with nothing due it must cost about what the least
// Qt program reading the same settings costs. Both run as whole processes, start-up
// included, against one settings file holding a reminder that is not due.
#include "Goals.h"
#include "reminders/ReminderKeeper.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double kAllowedRatio = 1.3;

QProcessEnvironment& Environment()
{
    static QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

void RunProcess(benchmark::State& state, const char* program)
{
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QString::fromLocal8Bit(program), {});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
}

void BM_SchedulerNothingDue(benchmark::State& state)
{
    RunProcess(state, BREVANT_SCHEDULER_PROGRAM);
}

void BM_MinimalSettingsReader(benchmark::State& state)
{
    RunProcess(state, BREVANT_SETTINGS_READER);
}

BENCHMARK(BM_SchedulerNothingDue)
    ->Repetitions(15)
    ->Iterations(20)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalSettingsReader)
    ->Repetitions(15)
    ->Iterations(20)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Keeps the medians as they are reported, for the verdict at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QDir().mkpath(home.filePath("config"));
    {
        // One reminder, a year away.
        ReminderKeeper keeper;
        if (!keeper.AddReminder("BNCH", "Benchmark product", "/bin/true", 365 * 24 * 60))
            return 2;
    }
    Environment() = QProcessEnvironment::systemEnvironment();
    Environment().insert("XDG_CONFIG_HOME", home.filePath("config"));

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto scheduler = reporter.m_medians.find("BM_SchedulerNothingDue");
    auto minimal = reporter.m_medians.find("BM_MinimalSettingsReader");
    const bool measured
        = scheduler != reporter.m_medians.end() && minimal != reporter.m_medians.end();
    return bench::Report({ { "scheduler with nothing due vs a settings reader",
        measured ? scheduler->second : 0, measured ? minimal->second : 0, "ms", kAllowedRatio } });
}

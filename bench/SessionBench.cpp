// A whole modem registration of the shipped wizard at 2400 bit/s, real time throughout: the
// share of a processor the program uses while the call is up, from dialling to hang-up.

#include "Goals.h"
#include "app/RegWind.h"
#include "app/WizardHost.h"
#include "comms/CommDevice.h"
#include "comms/LineService.h"
#include "desktop/DesktopServices.h"
#include "peers/PeerProcess.h"
#include "platform/Profile.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

// A whole session uses under 5% of a processor.
constexpr double kCpuShare = 0.05;

// Stays as the reported figure when the benchmark returns before its loop, or when a command-line
// filter leaves it out.
bench::Figure g_figure { "a modem session that could not run", 0, 0, "", kCpuShare };

using Steady = std::chrono::steady_clock;

void BM_ModemSessionCpuShare(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the folder outlives the host and the script
    // manager. Both variables are set before the host exists, so settings looked up through them
    // land in this folder.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());

    WizardHost host;
    NimStrStream in(host.FindScript("PAGES").value_or(std::string_view {}));
    PageScriptMgr mgr(&in, host);
    mgr.Run();
    RegWind* window = mgr.Window();
    if (!window) {
        state.SkipWithError("the shipped script made no window");
        return;
    }
    for (auto [tag, value] : { std::pair { "FNAM", "Ada" }, { "LNAM", "Lovelace" },
             { "ADD1", "12 St James's Square" }, { "CITY", "London" }, { "CTRY", "United Kingdom" },
             { ";MTH", ";MDR" }, { "_CAL", "1-800-555-0142" } })
        window->SetFieldIn('U', FieldTag(std::string_view(tag)), value);

    double worst = 0;
    double totalCpu = 0;
    double totalWall = 0;
    for (auto _ : state) {
        // A new peer for each session may have a different path, so the device setting is written
        // again every time.
        peers::PeerProcess peer({ "--modem", "--line-rate", "2400" });
        if (!peer.Start()) {
            // SkipWithError does not leave the loop by itself, hence the break after each call.
            state.SkipWithError("the simulated line did not start");
            break;
        }
        if (!platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath())) {
            state.SkipWithError("the modem setting could not be written");
            break;
        }
        window->BuildProductPacket();
        FieldList record = window->UserFields();
        // Both clocks start after the peer is up and the record is built, so neither counts here.
        // std::clock adds up all threads of this process but leaves out other processes.
        const std::clock_t cpuStart = std::clock();
        const Steady::time_point wallStart = Steady::now();
        const bool sent = window->RunModemSession(record);
        const double wall = std::chrono::duration<double>(Steady::now() - wallStart).count();
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (!sent) {
            state.SkipWithError("the session failed");
            break;
        }
        worst = std::max(worst, 100.0 * cpu / wall);
        totalCpu += cpu;
        totalWall += wall;
        // These counters are overwritten by each session and end up showing the last one; only the
        // worst share is carried across.
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
    }
    state.counters["worst_cpu_share_pct"] = worst;
    // The figure pools the sessions: three of 120 s using 3 s each give 9000 ms against 360000 ms,
    // a share of 0.025 beside the 0.05 goal.
    g_figure = { "a modem session: processor time vs wall time", totalCpu * 1000, totalWall * 1000,
        "ms", kCpuShare };
    host.DestroyWindow(window);
}
BENCHMARK(BM_ModemSessionCpuShare)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::DesktopServices::Install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::Report({ g_figure });
}

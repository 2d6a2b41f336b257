// The line's two costs: the processor time a long wait for text takes while nothing comes, and
// how close an exchange at 2400 bit/s comes to the time the line itself needs.

#include "Goals.h"
#include "comms/SerialDevice.h"
#include "peers/PeerProcess.h"
#include "peers/PtyLine.h"
#include "peers/RegistrationExchange.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

// The polling wait uses under 2% of a processor; an exchange takes under 1.1 times its line
// time and pauses.
constexpr double kWaitCpuShare = 0.02;
constexpr double kExchangeAgainstLine = 1.1;

std::vector<bench::Figure> g_figures;

double Seconds(Steady::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A WaitForString that finds nothing for ten seconds: a busy wait would use the whole of a
// processor, the polling wait almost none of it.
void BM_WaitForStringCpuShare(benchmark::State& state)
{
    peers::PtyLine line;
    if (!line.IsReady()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        const std::clock_t cpuStart = std::clock();
        const Steady::time_point wallStart = Steady::now();
        const int result = line.Device().WaitForString("never sent", 1000, 0);
        const double wall = Seconds(Steady::now() - wallStart);
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(result);
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
        g_figures.push_back({ "a ten-second wait: processor time vs wall time", cpu * 1000,
            wall * 1000, "ms", kWaitCpuShare });
    }
}
BENCHMARK(BM_WaitForStringCpuShare)->Iterations(1)->Unit(benchmark::kSecond);

std::string ShippedScript()
{
    std::ifstream file(
        std::string(BREVANT_SOURCE_DIR) + "/resources/intl/TEXT/PAGES", std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

// The shipped script's headers, and a value for each field its pages collect.
peers::RegistrationPackets ShippedRegistration()
{
    const QString script = QString::fromLatin1(ShippedScript());
    peers::Entries headers;
    const QRegularExpression header(
        QStringLiteral("^\\s*>SETHEADER (\\S{4}) (.*)$"), QRegularExpression::MultilineOption);
    for (auto match = header.globalMatch(script); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        headers.emplace_back(m.captured(1).toStdString(), m.captured(2).trimmed().toStdString());
    }
    peers::Entries fields;
    std::set<std::string> seen;
    const QRegularExpression edit(
        QStringLiteral("^\\s*>EDIT (\\S{4}) "), QRegularExpression::MultilineOption);
    const QRegularExpression popup(
        QStringLiteral("^\\s*>POPUP \\S+ (\\S{4}) "), QRegularExpression::MultilineOption);
    for (const QRegularExpression* pattern : { &edit, &popup }) {
        for (auto match = pattern->globalMatch(script); match.hasNext();) {
            const std::string tag = match.next().captured(1).toStdString();
            if (tag[0] != '-' && seen.insert(tag).second)
                fields.emplace_back(tag, "Sample value for " + tag);
        }
    }
    fields.emplace_back(";MTH", "0");
    return peers::MakeRegistration(headers, fields);
}

// The shipped registration over a line paced at 2400 bit/s. The line time counts ten bits a
// byte both ways; the pauses are the exchange's own: a tenth of a second before each send.
void BM_ShippedRecordAt2400(benchmark::State& state)
{
    constexpr int kRate = 2400;
    constexpr double kPausesPerExchange = 3 * 0.1;
    double totalWall = 0;
    double totalExpected = 0;
    double worst = 0;
    double bytes = 0;
    for (auto _ : state) {
        peers::RegistrationPackets packets = ShippedRegistration();
        peers::PeerProcess peer({ "--wait-go", "--line-rate", QString::number(kRate),
            "--start-delay", "0", "--reply-delay", "0" });
        if (!peer.Start()) {
            state.SkipWithError("the peer did not start");
            return;
        }
        SerialDevice device(peer.SlavePath());
        if (device.Open() != 0) {
            state.SkipWithError("the line did not open");
            return;
        }
        if (device.SetBaud(1) != 0) {
            state.SkipWithError("the line's speed could not be set");
            return;
        }
        const Steady::time_point start = Steady::now();
        peer.Go();
        const peers::ExchangeOutcome outcome = peers::RunClientExchange(device, packets);
        // The exchange is over once the server has the last acknowledgement.
        const std::string verdict = peer.WaitDone(10000);
        const double wall = Seconds(Steady::now() - start);
        device.Close();
        peer.Stop();
        if (!outcome.completed || verdict != "ok") {
            state.SkipWithError("the exchange failed");
            return;
        }
        bytes = double(peer.Received().size() + peer.Sent().size());
        const double expected = bytes * 10 / kRate + kPausesPerExchange;
        totalWall += wall;
        totalExpected += expected;
        worst = std::max(worst, wall / expected);
    }
    state.counters["bytes"] = bytes;
    state.counters["wall_s"] = totalWall / double(state.iterations());
    state.counters["line_and_pauses_s"] = totalExpected / double(state.iterations());
    state.counters["ratio"] = totalWall / totalExpected;
    state.counters["worst_ratio"] = worst;
    g_figures.push_back({ "an exchange at 2400 bit/s vs its line time", totalWall * 1000,
        totalExpected * 1000, "ms", kExchangeAgainstLine });
}
BENCHMARK(BM_ShippedRecordAt2400)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.size() < 2)
        g_figures.push_back({ "a benchmark of the line that could not run", 0, 0, "", 0 });
    return bench::Report(g_figures);
}

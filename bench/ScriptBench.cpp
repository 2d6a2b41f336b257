#include "Goals.h"
#include "script/NimStrStream.h"
#include "script/NimStringTable.h"
#include "script/PageScriptMgr.h"
#include "script/ScriptHost.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reading is linear: a script a hundred times the size costs at most 1.5 times as much a byte.
constexpr double kLinear = 1.5;

double g_shippedNsPerByte = 0;
double g_syntheticNsPerByte = 0;

std::string ShippedScript()
{
    std::ifstream file(
        std::string(BREVANT_SOURCE_DIR) + "/resources/intl/TEXT/PAGES", std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

// A script about 100 times the shipped one, of the same kinds of lines: named lists,
// string tables and keyword lines with commentary between them.
std::string SyntheticScript(std::size_t targetSize)
{
    std::string out;
    int block = 0;
    while (out.size() < targetSize) {
        std::string n = std::to_string(block++);
        out += ">CMNT block " + n + " of the synthetic script\n";
        out += ">LIST Choices" + n + "\n_\n";
        for (int i = 0; i < 20; ++i)
            out += "Choice number " + std::to_string(i) + " \\x41\n";
        out += "->Sub menu\nInner one\nInner two\n--\n";
        out += ">STRINGTABLE CNST ENGL\n";
        for (int i = 1; i <= 9; ++i)
            out += std::to_string(i) + " Message text number " + std::to_string(i) + "\n";
        // A string table ends only at a marker in the first column.
        out += ">CONSTRAINT FLD" + n + " 1 0 0x20\n";
        out += "\t>SETHEADER VERS 0550\n\t>SETFIELD _CAL _\n\t>DEFAULTFLAG 0x2000\n";
        out += "\t>REMHOVERBUTTON QUIT 0 0 10 10 1 811 QUIT\n\t>SETMAIL N\n";
        out += "commentary between keyword lines, skipped up to the next marker\n";
    }
    out += ">END\n";
    return out;
}

double Interpret(benchmark::State& state, const std::string& script)
{
    ScriptHost host;
    int lists = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        NimStrStream in(script.data(), script.size());
        PageScriptMgr mgr(&in, host);
        mgr.Run();
        lists = mgr.ListCount();
        benchmark::DoNotOptimize(lists);
        mgr.Reset();
    }
    // Shows that the whole script was read, not just its start.
    state.counters["lists"] = lists;
    // Time per byte of script; the library prints it with its SI prefix (n for nanoseconds).
    state.counters["time_per_byte"] = benchmark::Counter(static_cast<double>(script.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["script_bytes"] = static_cast<double>(script.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    const double ns
        = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
              .count();
    return ns / (double(state.iterations()) * double(script.size()));
}

void BM_InterpretShippedScript(benchmark::State& state)
{
    static const std::string script = ShippedScript();
    g_shippedNsPerByte = Interpret(state, script);
}

void BM_InterpretSyntheticScript100x(benchmark::State& state)
{
    static const std::string script = SyntheticScript(ShippedScript().size() * 100);
    g_syntheticNsPerByte = Interpret(state, script);
}

BENCHMARK(BM_InterpretShippedScript);
BENCHMARK(BM_InterpretSyntheticScript100x);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::Report({ { "a script 100 times the shipped one, per byte", g_syntheticNsPerByte,
        g_shippedNsPerByte, "ns", kLinear } });
}

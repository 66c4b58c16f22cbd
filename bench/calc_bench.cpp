// Benchmark of the whole calculation on rock-salt supercells in P1, in both directions.
#include <benchmark/benchmark.h>

#include "host/run.hpp"
#include "model/pipeline_fixtures.hpp"  // tests/model: the directly built P1 cells
#include <unistd.h>

#include <fstream>
#include <memory>

namespace {

// Supercell shapes of the conventional NaCl cell (4 cations, 4 anions) for 100, 500, 1000 and
// 10,000 cations.
quarzel::Model Supercell(int cations) {
    switch (cations) {
        case 100: return quarzel::test::RockSaltSupercell(5, 5, 1);
        case 500: return quarzel::test::RockSaltSupercell(5, 5, 5);
        case 10000: return quarzel::test::RockSaltSupercell(10, 10, 25);
        default: return quarzel::test::RockSaltSupercell(5, 5, 10);
    }
}

// Resident memory of this process in bytes (0 where /proc is missing).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void RunCalculate(benchmark::State& state, bool cationCentred) {
    // The model is built once: every Calculate starts by clearing the ligand data, so repeated
    // runs on the same records measure the same work.
    const double before = ResidentBytes();
    auto m = std::make_unique<quarzel::Model>(Supercell(static_cast<int>(state.range(0))));
    m->ShowCations = cationCentred;
    quarzel::NullSink sink;
    const quarzel::BVParmTable table = quarzel::LoadBVParmTable(*m);  // once, as the programs do
    for (auto _ : state) {
        const bool ok = quarzel::Calculate(*m, table, sink).ok();
        if (!ok) state.SkipWithError("calculation failed");
        benchmark::DoNotOptimize(m->CDEV);
    }
    const double atoms = m->AClength + m->AAlength;
    state.counters["cations"] = m->AClength;
    state.counters["anions"] = m->AAlength;
    // Time per atom of one run, and the resident memory the model holds after its runs per atom.
    state.counters["us_per_atom"] = benchmark::Counter(
        atoms * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["state_bytes_per_atom"] = (ResidentBytes() - before) / atoms;
}

void BM_CalculateCationCentred(benchmark::State& state) { RunCalculate(state, true); }
void BM_CalculateAnionCentred(benchmark::State& state) { RunCalculate(state, false); }

BENCHMARK(BM_CalculateCationCentred)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateAnionCentred)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
// 10,000 + 10,000 atoms: a few runs are enough.
BENCHMARK(BM_CalculateCationCentred)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateAnionCentred)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

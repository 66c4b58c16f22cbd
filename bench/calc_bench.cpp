// Benchmark of the whole calculation on rock-salt supercells in P1, in both directions.
#include <benchmark/benchmark.h>

#include "host/run.hpp"
#include "model/pipeline_fixtures.hpp"  // tests/model: the directly built P1 cells
#include <memory>

namespace {

// Supercell shapes of the conventional NaCl cell (4 cations, 4 anions) for 100, 500, 1000 cations.
quarzel::Model Supercell(int cations) {
    switch (cations) {
        case 100: return quarzel::test::RockSaltSupercell(5, 5, 1);
        case 500: return quarzel::test::RockSaltSupercell(5, 5, 5);
        default: return quarzel::test::RockSaltSupercell(5, 5, 10);
    }
}

void RunCalculate(benchmark::State& state, bool cationCentred) {
    // The model is built once: every Calculate starts by clearing the ligand data, so repeated
    // runs on the same records measure the same work.
    auto m = std::make_unique<quarzel::Model>(Supercell(static_cast<int>(state.range(0))));
    m->ShowCations = cationCentred;
    quarzel::NullSink sink;
    const quarzel::BVParmTable table = quarzel::LoadBVParmTable(*m);  // once, as the programs do
    for (auto _ : state) {
        const bool ok = quarzel::Calculate(*m, table, sink).ok();
        if (!ok) state.SkipWithError("calculation failed");
        benchmark::DoNotOptimize(m->CDEV);
    }
    state.counters["cations"] = m->AClength;
    state.counters["anions"] = m->AAlength;
}

void BM_CalculateCationCentred(benchmark::State& state) { RunCalculate(state, true); }
void BM_CalculateAnionCentred(benchmark::State& state) { RunCalculate(state, false); }

BENCHMARK(BM_CalculateCationCentred)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateAnionCentred)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

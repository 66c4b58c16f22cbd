// Benchmark of the whole calculation on rock-salt supercells in P1, in both directions.
#include <benchmark/benchmark.h>

#include "host/run.hpp"
#include "model/pipeline_fixtures.hpp"  // tests/model: the directly built P1 cells
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

// A rock-salt cell of na x nb x nc conventional cells written site by site as a P 1 CIF file.
std::filesystem::path WriteRockSaltCif(int na, int nb, int nc) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("quarzel-bench-" + std::to_string(getpid()) + "-" + std::to_string(na * nb * nc) + ".cif");
    std::ofstream out(path);
    constexpr double kA = 5.64;
    out << "data_nacl\n_cell_length_a " << kA * na << "\n_cell_length_b " << kA * nb << "\n_cell_length_c "
        << kA * nc << "\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
        << "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
        << "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n";
    const double base[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
    int count = 0;
    char line[160];
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            for (int k = 0; k < nc; ++k)
                for (const auto& p : base) {
                    ++count;
                    const double y = (j + p[1]) / nb, z = (k + p[2]) / nc;
                    std::snprintf(line, sizeof line, "Na%d Na+ %.6f %.6f %.6f 1.0\nCl%d Cl- %.6f %.6f %.6f 1.0\n",
                                  count, (i + p[0]) / na, y, z, count, std::fmod(i + p[0] + 0.5, na) / na, y, z);
                    out << line;
                }
    return path;
}

// Peak resident memory of this process so far, in bytes.
double PeakBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) * 1024;
}

// Reading the file and calculating, on a fresh model each time, as the command line does for
// every file (the reports are measured by bench/batch_bench.sh through the program itself).
void RunReadAndCalculate(benchmark::State& state, bool cationCentred) {
    const int cations = static_cast<int>(state.range(0));
    const std::filesystem::path path =
        cations == 10000 ? WriteRockSaltCif(10, 10, 25) : WriteRockSaltCif(5, 5, 10);
    quarzel::NullSink sink;
    quarzel::BVParmTable table;
    {
        quarzel::Model probe;
        quarzel::SetDefaultSettings(probe);
        table = quarzel::LoadBVParmTable(probe);
    }
    double atoms = 0;
    for (auto _ : state) {
        auto m = std::make_unique<quarzel::Model>();
        quarzel::SetDefaultSettings(*m);
        if (!quarzel::ReadStructure(*m, path.string(), sink).ok()) {
            state.SkipWithError("reading failed");
            break;
        }
        m->ShowCations = cationCentred;
        if (!quarzel::Calculate(*m, table, sink).ok()) {
            state.SkipWithError("calculation failed");
            break;
        }
        atoms = m->AClength + m->AAlength;
        benchmark::DoNotOptimize(m->CDEV);
    }
    std::filesystem::remove(path);
    state.counters["atoms"] = atoms;
    state.counters["us_per_atom"] = benchmark::Counter(
        atoms * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Peak of the whole process: meaningful for the largest cell, which runs last.
    state.counters["peak_bytes_per_atom"] = atoms > 0 ? PeakBytes() / atoms : 0;
}

void BM_CalculateCationCentred(benchmark::State& state) { RunCalculate(state, true); }
void BM_CalculateAnionCentred(benchmark::State& state) { RunCalculate(state, false); }

BENCHMARK(BM_CalculateCationCentred)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateAnionCentred)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
// 10,000 + 10,000 atoms: a few runs are enough.
BENCHMARK(BM_CalculateCationCentred)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateAnionCentred)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ReadAndCalculateCationCentred(benchmark::State& state) { RunReadAndCalculate(state, true); }
void BM_ReadAndCalculateAnionCentred(benchmark::State& state) { RunReadAndCalculate(state, false); }
BENCHMARK(BM_ReadAndCalculateCationCentred)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadAndCalculateAnionCentred)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadAndCalculateCationCentred)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadAndCalculateAnionCentred)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();

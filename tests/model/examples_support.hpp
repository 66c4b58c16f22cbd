// Reading the bundled example structures and running the whole calculation on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "charge/bv_default_table.hpp"
#include "input/cif_reader.hpp"
#include "host/run.hpp"
#include "model/text_helpers.hpp"
#include "support/test_support.hpp"

namespace quarzel::test {

// A charge "equal to the formal one within rounding": below the 3-decimal rounding of the reports.
inline constexpr double kRoundingTol = 5e-4;
// Charge balance CDEV of a homoligand distribution, in percent: there every ligand returns
// exactly its formal charge, so only rounding remains.
inline constexpr double kCdevTol = 0.1;
// Of an iterated heteroligand distribution: the iteration rescales charges per subpolyhedron and
// does not conserve the total exactly (topaz, cation-centred: -0.30 %).
inline constexpr double kCdevTolHetero = 0.5;

// Which bond-valence parameters a run uses.
enum class BVTable {
    BuiltIn,  // the program's own table, whatever lies beside the program or in the environment
    Shared,   // ../shared/data/bvparm2011.cif (optional tests only)
};

inline std::string SharedBVParmPath() {
    const std::string shared = SharedDir();
    return shared.empty() ? "" : shared + "/data/bvparm2011.cif";
}

// Reads a structure from examples/ or from CIF text; nullptr (with a test failure) when the
// reader refuses it. A model is large: it lives on the heap.
inline std::unique_ptr<Model> ReadExampleText(const std::string& text, const std::string& path) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    RecordingSink sink;
    if (!ReadCifText(*m, text, path, sink)) {
        ADD_FAILURE() << path
                      << " was refused: " << (sink.messages.empty() ? "" : sink.messages.front());
        return nullptr;
    }
    EXPECT_TRUE(sink.messages.empty()) << path << ": " << sink.messages.front();
    return m;
}

inline std::unique_ptr<Model> ReadExample(const std::string& file) {
    return ReadExampleText(ReadFile(ExamplePath(file)), ExamplePath(file));
}

// Runs Calculate in the given direction with the given parameter table. Failures of the run
// are reported as test failures; the result says whether the run completed.
inline bool RunCalculation(Model& m, bool cations, BVTable table = BVTable::BuiltIn) {
    m.ShowCations = cations;
    if (table == BVTable::Shared) {
        m.BVParmPath = SharedBVParmPath();
    } else {
        // No named file, no environment override, and no program folder to find one in: only a
        // bvsparm.cif in the working directory or beside the example could still be taken, and
        // the check below says so.
        m.BVParmPath.clear();
        unsetenv("QUARZEL_BVPARM");
        const auto none = std::filesystem::temp_directory_path() / "quarzel_examples_no_bvparm";
        std::filesystem::create_directories(none);
        m.ExeDir = none.string();
    }
    RecordingSink sink;
    const bool ok = Calculate(m, sink).ok();
    EXPECT_TRUE(ok) << m.Title << ": " << (sink.messages.empty() ? "" : sink.messages.front());
    EXPECT_TRUE(sink.messages.empty()) << m.Title << ": " << sink.messages.front();
    if (table == BVTable::BuiltIn) {
        EXPECT_EQ(m.BVParmSource, kBuiltInBVSource)
            << "a bvsparm.cif was found and used instead of the built-in table";
    }
    return ok;
}

// The asymmetric-unit record with this label (cation or anion), or nullptr.
inline const TAtoms* FindSite(const Model& m, const std::string& label) {
    for (int i = 1; i <= m.AClength; ++i)
        if (m.AC[i].Atomlabel == label) return &m.AC[i];
    for (int i = 1; i <= m.AAlength; ++i)
        if (m.AA[i].Atomlabel == label) return &m.AA[i];
    return nullptr;
}

// The charge a site ends with in the direction of the last run: QX on the distributing side,
// QA on the receiving side, with the sign of its own formal charge.
inline double ComputedCharge(const Model& m, const TAtoms& t, bool cationSite) {
    const bool distributing = cationSite == m.ShowCations;
    return -(distributing ? t.QX : t.QA);
}

}  // namespace quarzel::test

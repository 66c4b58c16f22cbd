// Truncated and garbled versions of the examples: the reader answers true or false, never crashes
// or hangs, and a failed reading leaves the previous structure as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

// What must hold after any reading: a consistent structure (new or previous).
void ExpectConsistent(const Model& m, const std::string& what) {
    // Loaded must hold after both outcomes: a successful reading sets it, and a failed one leaves
    // halite loaded.
    ASSERT_TRUE(m.Loaded) << what;
    // Each array holds the asymmetric-unit records followed by the generated ones, so its count is
    // the sum of both lengths.
    ASSERT_EQ(m.AC.count(), m.AClength + m.GACLength) << what;
    ASSERT_EQ(m.AA.count(), m.AAlength + m.GAALength) << what;
    // One header row plus one row per record; for rutile that is 1 + 1 Ti + 1 O + 1 generated Ti +
    // 3 generated O = 7 rows.
    ASSERT_EQ(m.SiteTable.size(),
              static_cast<std::size_t>(1 + m.AClength + m.AAlength + m.GACLength + m.GAALength))
        << what;
    // Records are read from index 1 up to the combined count, so generated positions are checked
    // too; every coordinate must be wrapped into [0, 1).
    for (int i = 1; i <= m.AClength + m.GACLength; ++i) {
        const TAtoms& r = m.AC[i];
        ASSERT_TRUE(r.X >= 0 && r.X < 1 && r.Y >= 0 && r.Y < 1 && r.Z >= 0 && r.Z < 1) << what << " " << r.Atomlabel;
        ASSERT_TRUE(std::isfinite(r.effcharge) && std::isfinite(r.CX)) << what;
    }
    for (int i = 1; i <= m.AAlength + m.GAALength; ++i) {
        const TAtoms& r = m.AA[i];
        ASSERT_TRUE(r.X >= 0 && r.X < 1 && r.Y >= 0 && r.Y < 1 && r.Z >= 0 && r.Z < 1) << what << " " << r.Atomlabel;
        // Only the sign of anion charges is required here; a neutral record at 0 also passes.
        ASSERT_LE(r.effcharge, 0.0) << what;
    }
}

class Garbled : public ::testing::Test {
protected:
    void SetUp() override {
        m_ = test::NewModel();
        NullSink sink;
        // Halite is read once per test, and base_ keeps its site table as the reference that every
        // failed reading must leave untouched.
        ASSERT_TRUE(ReadCifFile(*m_, test::ExamplePath("halite.cif"), sink));
        base_ = m_->SiteTable;
    }

    // Reads text; on failure the halite structure must still be there.
    void ReadAndCheck(const std::string& text, const std::string& what) {
        RecordingSink sink;
        const bool ok = ReadCifText(*m_, text, "garbled.cif", sink);
        if (!ok) {
            // A refusal must always come with at least one message.
            ASSERT_FALSE(sink.messages.empty()) << what;
            ASSERT_EQ(m_->SiteTable, base_) << what;
            ASSERT_EQ(m_->Title, "halite") << what;
            ASSERT_EQ(m_->AC[1].Atomlabel, "Na1") << what;
        } else {
            ExpectConsistent(*m_, what);
            // Back to halite for the next case.
            NullSink quiet;
            // A successful reading replaces halite, so it is read again, or the next failed case
            // would be compared against the wrong structure.
            ASSERT_TRUE(ReadCifFile(*m_, test::ExamplePath("halite.cif"), quiet));
        }
    }

    std::unique_ptr<Model> m_;
    std::vector<SiteRow> base_;
};

TEST_F(Garbled, EveryPrefixOfRutile) {
    const std::string text = test::ReadFile(test::ExamplePath("rutile.cif"));
    ASSERT_FALSE(text.empty());
    // The bound includes text.size(), so both the empty text and the whole file are read.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        ReadAndCheck(text.substr(0, n), "prefix " + std::to_string(n));
        // An ASSERT inside ReadAndCheck only returns from that helper, so the loop stops here
        // after the first fatal failure.
        if (HasFatalFailure()) return;
    }
}

TEST_F(Garbled, EveryLinePrefixOfEachExample) {
    const char* files[] = {"alpha_quartz.cif", "corundum.cif", "forsterite.cif", "calcite.cif",
                           "perovskite_srtio3.cif", "olivine_fe_mg.cif", "brucite.cif", "topaz.cif"};
    for (const char* f : files) {
        const std::vector<std::string> lines = SplitLines(test::ReadFile(test::ExamplePath(f)));
        for (std::size_t n = 0; n <= lines.size(); ++n) {
            // Cuts fall on whole lines, and each kept line gets back its newline, unlike the
            // character prefixes above.
            std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<long>(n));
            std::string text;
            for (const std::string& l : cut) text += l + "\n";
            ReadAndCheck(text, std::string(f) + " lines " + std::to_string(n));
            if (HasFatalFailure()) return;
        }
    }
}

// Random byte changes with a fixed seed, biased towards the characters the reader reacts to.
TEST_F(Garbled, RandomByteFlipsOfForsterite) {
    const std::string text = test::ReadFile(test::ExamplePath("forsterite.cif"));
    // A fixed seed makes the 400 trials the same on every run.
    std::mt19937 rng(20261212);
    const std::string special = "0123456789.-+()?'_ \t\n,/xyz";
    // This needs a non-empty file, since text.size() - 1 would wrap for an empty one.
    std::uniform_int_distribution<std::size_t> pos(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 4), pick(0, 1);
    std::uniform_int_distribution<std::size_t> sp(0, special.size() - 1);
    for (int trial = 0; trial < 400; ++trial) {
        std::string t = text;
        for (int k = count(rng); k > 0; --k) {
            // There are one to four changes per trial, each with even odds of a reader-relevant
            // character or any byte 0–255, and a position may be hit twice.
            t[pos(rng)] = pick(rng) ? special[sp(rng)] : static_cast<char>(byte(rng));
        }
        ReadAndCheck(t, "trial " + std::to_string(trial));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quarzel

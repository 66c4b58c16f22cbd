// The pipeline's steps: the status they return, the catch at the core's boundary, the table
// passed in; the model's records sized to the structure and its one list of bond fields.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "coordination/ligand_moves.hpp"
#include "pipeline/calculate.hpp"
#include "pipeline/step.hpp"
#include "pipeline_fixtures.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

// A missing path fails the read, and the status carries the same single text the sink received,
// naming the file. The same model is then read again from a real example, and the read,
// calculation and geometry steps all succeed with an empty message.
TEST(PipelineSteps, StatusCarriesTheStageMessageAndTheSinkGetsItToo) {
    Model m;
    RecordingSink sink;
    const Status read = ReadStructure(m, "/nonexistent/none.cif", sink);
    EXPECT_FALSE(read.ok());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(read.message(), sink.messages.back());
    EXPECT_NE(read.message().find("none.cif"), std::string::npos);

    RecordingSink ok;
    ASSERT_TRUE(ReadStructure(m, test::ExamplePath("rutile.cif"), ok));
    // Calculate is handed the parameter table explicitly here rather than looking for a file
    // itself.
    const Status calc = Calculate(m, BuiltInBVParmTable(), ok);
    EXPECT_TRUE(calc.ok());
    EXPECT_EQ(calc.message(), "");
    EXPECT_TRUE(Geometry(m, ok).ok());
}

// A table that holds only an error text cannot supply the Na-Cl bond valences rock salt needs. The
// run stops with exactly that text as its status, and the model stays not calculated.
TEST(PipelineSteps, UnusableTableFailsOnlyWhenBondValencesAreNeeded) {
    Model m = test::RockSaltSupercell(1, 1, 1);
    BVParmTable missing;
    missing.error = "Bond-valence parameter file x.cif (settings) not found.";
    RecordingSink sink;
    const Status s = Calculate(m, missing, sink);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message(), missing.error);
    EXPECT_FALSE(m.Calculated);
}

// The exceptions a stage may let out, with the text their status must carry.
struct Thrown {
    const char* name;
    // Throws the case's exception; message is the status text the step boundary must turn it into.
    std::function<void()> raise;
    std::string message;
};

// Standard exceptions become "Internal error: " plus their what() text. The bad_alloc text is
// built from what() because its wording is up to the library. A thrown int has no text, so it gets
// a fixed one.
std::vector<Thrown> ThrownCases() {
    return {
        {"bad_alloc", [] { throw std::bad_alloc(); }, std::string("Internal error: ") + std::bad_alloc().what()},
        {"runtime_error", [] { throw std::runtime_error("the cell has no volume"); },
         "Internal error: the cell has no volume"},
        {"out_of_range", [] { throw std::out_of_range("atom record index out of range"); },
         "Internal error: atom record index out of range"},
        {"not an exception", [] { throw 42; }, "Internal error: unknown exception."},
    };
}

// Throws on the first message a stage sends (as a sink that cannot grow its list would), records
// the messages after it.
class ThrowingSink : public RecordingSink {
public:
    explicit ThrowingSink(std::function<void()> raise) : raise_(std::move(raise)) {}
    // thrown_ is set before raising, so only the first call throws, and that first text is never
    // recorded. Later messages, such as the failure text the step boundary sends, are recorded;
    // this is why the tests below expect exactly one recorded message.
    void Message(const std::string& text) override {
        if (!thrown_) {
            thrown_ = true;
            raise_();
        }
        RecordingSink::Message(text);
    }

private:
    std::function<void()> raise_;
    bool thrown_ = false;
};

// The warning reaches the outer sink before the throw. The throw cuts the step short (after stays
// false), and the status text is then sent to the sink as a second message.
TEST(StepBoundary, AnythingThrownBecomesAFailureWithItsTextAlsoSentToTheSink) {
    for (const Thrown& c : ThrownCases()) {
        RecordingSink sink;
        bool after = false;
        // The fallback goes unused because a thrown exception's own text takes precedence.
        const Status s = RunStep(sink, "unused fallback", [&](MessageSink& step) {
            step.Message("a warning before");
            c.raise();
            after = true;
            return true;
        });
        EXPECT_FALSE(s.ok()) << c.name;
        EXPECT_FALSE(after) << c.name;
        EXPECT_EQ(s.message(), c.message) << c.name;
        EXPECT_EQ(sink.messages, (std::vector<std::string>{"a warning before", c.message})) << c.name;
    }
}

// A refusing step's status takes its last message without sending it again, so two messages are
// recorded, not three.
TEST(StepBoundary, RefusalCarriesTheLastMessageOrTheFallbackSentOnce) {
    RecordingSink said;
    const Status withReason = RunStep(said, "fallback", [](MessageSink& step) {
        step.Message("first");
        step.Message("Maximum coordination radius too low for O1.");
        return false;
    });
    EXPECT_EQ(withReason.message(), "Maximum coordination radius too low for O1.");
    EXPECT_EQ(said.messages, (std::vector<std::string>{"first", "Maximum coordination radius too low for O1."}));

    // A stage that fails without a word: the fallback is the message, also in the sink.
    RecordingSink silent;
    const Status fallback = RunStep(silent, "The distance search failed.", [](MessageSink&) { return false; });
    EXPECT_EQ(fallback.message(), "The distance search failed.");
    EXPECT_EQ(silent.messages, std::vector<std::string>{"The distance search failed."});

    RecordingSink none;
    EXPECT_TRUE(RunStep(none, "fallback", [](MessageSink&) { return true; }).ok());
    EXPECT_TRUE(none.messages.empty());
}

// A model already marked calculated loses that mark when a later calculation throws. The earlier
// success must not survive a failed rerun.
TEST(StepBoundary, ACalculationThatThrowsLeavesTheModelNotCalculated) {
    for (const Thrown& c : ThrownCases()) {
        Model m;
        RecordingSink quiet;
        ASSERT_TRUE(ReadStructure(m, test::ExamplePath("rutile.cif"), quiet));
        ASSERT_TRUE(Calculate(m, BuiltInBVParmTable(), quiet));
        ASSERT_TRUE(m.Calculated);
        // A radius shorter than every Ti-O bond makes the distance search speak, and the sink
        // throws in its hands.
        m.MaxR = 1.0;
        // The distance search's message throws inside the sink, so the only recorded text is the
        // internal-error status that the boundary sends afterwards.
        ThrowingSink sink(c.raise);
        const Status s = Calculate(m, BuiltInBVParmTable(), sink);
        EXPECT_FALSE(s.ok()) << c.name;
        EXPECT_EQ(s.message(), c.message) << c.name;
        EXPECT_EQ(sink.messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_FALSE(m.Calculated) << c.name;
    }
}

// Reading a missing file sends a message, which throws here. The previously read rutile keeps its
// title and site counts and can still be calculated, so a failed read does not clear the model it
// was given.
TEST(StepBoundary, AReadingThatThrowsLeavesTheModelUnchanged) {
    for (const Thrown& c : ThrownCases()) {
        Model m;
        RecordingSink quiet;
        ASSERT_TRUE(ReadStructure(m, test::ExamplePath("rutile.cif"), quiet));
        const int cations = m.AClength, anions = m.AAlength;
        ThrowingSink sink(c.raise);
        const Status s = ReadStructure(m, "/nonexistent/none.cif", sink);
        EXPECT_EQ(s.message(), c.message) << c.name;
        EXPECT_EQ(sink.messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(m.Title, "rutile") << c.name;
        EXPECT_EQ(m.AClength, cations) << c.name;
        EXPECT_EQ(m.AAlength, anions) << c.name;
        EXPECT_TRUE(Calculate(m, BuiltInBVParmTable(), quiet)) << c.name;
    }
}

// A sink that throws on every message, the failure's too: the status still comes back.
TEST(StepBoundary, ASinkThatAlwaysThrowsDoesNotTakeTheStatusWithIt) {
    // Each message throws, the step's own and then the boundary's report of the failure. The
    // status is still returned, once with the exception's text and once, for a silent refusal,
    // with the fallback.
    class Broken : public MessageSink {
    public:
        void Message(const std::string&) override { throw std::runtime_error("sink broken"); }
    } broken;
    const Status s = RunStep(broken, "fallback", [](MessageSink& step) {
        step.Message("anything");
        return true;
    });
    EXPECT_EQ(s.message(), "Internal error: sink broken");
    EXPECT_EQ(RunStep(broken, "fallback", [](MessageSink&) { return false; }).message(), "fallback");
}

// Each text is checked in both forms: ParseNumber returns nullopt where xStrToFloat throws
// ConversionError. Surrounding spaces, a leading plus and an exponent are accepted. Tabs, comma
// decimals, doubled or detached signs, hex prefixes and trailing text are refused.
TEST(NumberParser, OneParserForEveryNumberText) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5", 1.5},  {"  -2.25 ", -2.25}, {"+3", 3.0},  {"1e3", 1000.0}, {"", std::nullopt},
        {"   ", std::nullopt}, {"1,5", std::nullopt}, {"++1", std::nullopt}, {"+ 1", std::nullopt},
        {"1.5x", std::nullopt}, {"0x10", std::nullopt}, {"\t1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
        if (c.value) EXPECT_EQ(xStrToFloat(c.text), *c.value);
        else EXPECT_THROW(xStrToFloat(c.text), ConversionError) << '"' << c.text << '"';
    }
    // Checked apart from the table because NaN never compares equal, so EXPECT_EQ could not match
    // it.
    EXPECT_TRUE(std::isnan(*ParseNumber("nan")));
}

// Records are indexed from 1. Writing an index grows the list to it, so count becomes 500. A const
// read past the written records throws, as does a wrapped size_t index even when not const.
TEST(ModelRecords, GrowOnWriteKeepReferencesAndReadUnwrittenAsEmpty) {
    Model m;
    EXPECT_EQ(m.AC.count(), 0);
    TAtoms& first = m.AC[1];
    first.Atomlabel = "A1";
    m.AC[500].Atomlabel = "A500";  // grows past the first record: the reference stays valid
    EXPECT_EQ(first.Atomlabel, "A1");
    EXPECT_EQ(m.AC.count(), 500);
    const Model& c = m;
    EXPECT_THROW(c.AC[501], std::out_of_range);
    EXPECT_THROW(m.AC[static_cast<std::size_t>(-1)], std::out_of_range);  // a garbage index

    // Bond lists inside a record behave differently: a const read past what was written gives the
    // empty value. A negative index still throws.
    TAtoms r;
    r.BW[3] = 0.5;
    const TAtoms& cr = r;
    EXPECT_EQ(cr.BW[2], 0.0);
    EXPECT_EQ(cr.BW[60], 0.0);  // beyond the 50 of the old fixed arrays: empty, no throw
    EXPECT_EQ(cr.BondingAtoms[7], "");
    EXPECT_THROW(r.BW[-1], std::out_of_range);
}

// PermuteLigands with {2, 1} swaps ligands 1 and 2. InitializeRecords over TotACLength records
// resets Coor and empties every bond list, so one field list serves both operations.
TEST(ModelRecords, OneBondFieldListDrivesPermutingAndClearing) {
    // Every bond field gets the value k at ligand k; after reversing two ligands every field
    // must be reversed, and after clearing every field must be empty.
    TAtoms r;
    r.Coor = 2;
    for (int k = 1; k <= 2; ++k) {
        ForEachBondField(r, [k](auto& list) {
            using T = std::decay_t<decltype(list[k])>;
            // String fields get the text of k and numeric fields get k itself. Any other field is
            // built from three copies of k, and its second element is what the check below reads.
            if constexpr (std::is_same_v<T, std::string>) list[k] = std::to_string(k);
            else if constexpr (std::is_arithmetic_v<T>) list[k] = static_cast<T>(k);
            else list[k] = T{k, k, k};
        });
    }
    PermuteLigands(r, {2, 1});
    int fields = 0;
    ForEachBondField(r, [&fields](const auto& list) {
        ++fields;
        using T = std::decay_t<decltype(list[1])>;
        if constexpr (std::is_same_v<T, std::string>) {
            EXPECT_EQ(list[1], "2");
            EXPECT_EQ(list[2], "1");
        } else if constexpr (std::is_arithmetic_v<T>) {
            EXPECT_EQ(list[1], static_cast<T>(2));
            EXPECT_EQ(list[2], static_cast<T>(1));
        } else {
            EXPECT_EQ(list[1][1], 2);
            EXPECT_EQ(list[2][1], 1);
        }
    });
    // Only a lower bound is checked, so adding a bond field does not break the test.
    EXPECT_GE(fields, 20);

    Model m;
    m.AC[1] = r;
    m.TotACLength = 1;
    InitializeRecords(m);
    EXPECT_EQ(m.AC[1].Coor, 0);
    ForEachBondField(m.AC[1], [](const auto& list) { EXPECT_EQ(list.size(), 0u); });
}

}  // namespace
}  // namespace quarzel

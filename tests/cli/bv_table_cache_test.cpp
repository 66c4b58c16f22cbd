// The batch's bond-valence tables: read once per location, the same table and message as a
// lookup of its own would give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/bv_table.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

TEST(BVParmTableCache, OneTablePerLocationAsTheLookupChoosesIt) {
    const fs::path dir = fs::temp_directory_path() / ("quarzel-bvcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir / "with");
    fs::create_directories(dir / "without");
    std::ofstream(dir / "with" / kBVParmFileName) << "Si 4 O -2 1.624 0.37 a ?\n";

    auto model = [&](const fs::path& folder, const std::string& named = "") {
        auto m = std::make_unique<Model>();
        m->OutPath = folder.string();
        m->BVParmPath = named;
        return m;
    };
    BVParmTableCache cache;
    const auto a = model(dir / "with"), b = model(dir / "with");
    const BVParmTable& ta = cache.For(*a);
    EXPECT_EQ(&ta, &cache.For(*b));  // read once for both structures
    const BVParmTable direct = LoadBVParmTable(*a);
    EXPECT_EQ(ta.source, direct.source);
    EXPECT_EQ(ta.lines, direct.lines);
    EXPECT_EQ(ta.lines.size(), 1u);

    // Another folder without its own file gets the table the lookup finds there, not the first one.
    const auto c = model(dir / "without");
    EXPECT_NE(&cache.For(*c), &ta);
    EXPECT_EQ(cache.For(*c).source, LoadBVParmTable(*c).source);

    // A named file that is missing: the same message, for every structure.
    const auto d = model(dir / "with", (dir / "missing.cif").string());
    EXPECT_FALSE(cache.For(*d).error.empty());
    EXPECT_EQ(cache.For(*d).error, LoadBVParmTable(*d).error);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quarzel

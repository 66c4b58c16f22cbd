// Fuzz target: the whole path of one file as the command line runs it: read, calculate, reports
// of both views, polyhedron geometry and its reports, CSV tables and the JSON document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "report/json_export.hpp"
#include "geometry/pol_geometry.hpp"
#include "input/cif_reader.hpp"
#include "host/run.hpp"
#include "report/csv_export.hpp"
#include "report/pol_csv.hpp"
#include "report/results.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    // One model for every input, as the program keeps one for every file it opens: a model
    // costs far more to build than a small file to read. A finding that does not come back
    // when its input runs alone points at state left from an earlier file.
    static auto m = std::make_unique<quarzel::Model>();
    quarzel::SetDefaultSettings(*m);
    quarzel::NullSink sink;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!quarzel::ReadCifText(*m, text, "/fuzz/input.cif", sink)) return 0;
    // The first byte chooses the view, the detail and some settings, so that both directions
    // and both iteration methods are exercised.
    const unsigned char sel = size ? data[0] : 0;
    m->ShowCations = (sel & 1) == 0;
    m->DetailedResults = (sel & 2) != 0;
    m->Omit = (sel & 4) != 0;
    m->ChardiIT = (sel & 8) != 0;
    m->NonIt = (sel & 16) != 0;
    m->ExZeroW = (sel & 32) != 0;
    m->EndItOption = (sel >> 6) % 3;
    if (!quarzel::Calculate(*m, sink)) return 0;
    const int ca = m->ShowCations ? 1 : 2;
    for (bool detailed : {true, false})
        (void)quarzel::LoadResults(*m, quarzel::MakeReportKind(false, ca == 2, detailed), sink);
    (void)quarzel::BuildCSV(*m, ca, ".");
    (void)quarzel::JsonText(quarzel::StructureJson(*m, false));
    if (quarzel::RunPolyhedronGeometry(*m, sink)) {
        for (bool detailed : {true, false})
            (void)quarzel::LoadResults(*m, quarzel::MakeReportKind(true, ca == 2, detailed), sink);
        (void)quarzel::BuildPolGeomCSV(*m, ca, ".");
        (void)quarzel::JsonText(quarzel::StructureJson(*m, true));
    }
    return 0;
}

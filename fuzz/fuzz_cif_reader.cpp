// Fuzz target: the CIF reader on arbitrary text, followed by the site table it shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "input/cif_reader.hpp"
#include "model/atoms.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 102400) return 0;
    // One model for every input, as the program keeps one for every file it opens: a model
    // costs far more to build than a small file to read. A finding that does not come back
    // when its input runs alone points at state left from an earlier file.
    static auto m = std::make_unique<quarzel::Model>();
    quarzel::SetDefaultSettings(*m);
    quarzel::NullSink sink;
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)quarzel::ReadCifText(*m, text, "/fuzz/input.cif", sink);
    return 0;
}

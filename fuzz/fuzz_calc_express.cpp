// Fuzz target: the expression evaluator of symmetry-operator components, parse and evaluate.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "symmetry/calc_express.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Up to 100 KB: crafted operators of tens of kilobytes (deep nesting, long sums) are what
    // must be refused without exhausting the stack.
    if (size > 102400) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    quarzel::TCalcExpress e;
    e.SetVariables({"x", "y", "z"});
    e.init(text);
    const double args[3] = {0.125, 0.5, 0.875};
    (void)e.calc(args, 2);
    (void)e.calc(std::span<const double>(args, 1), 0);  // fewer arguments than variables
    // The same text as a variable list (names the operator reader never uses).
    e.SetVariables({text});
    (void)e.calc(args, 2);
    return 0;
}

// Roundings the results depend on on purpose (see rounding.hpp).
#include "model/rounding.hpp"

#include <charconv>
#include <cmath>

#include "model/text_helpers.hpp"

namespace quarzel {

double RoundTo15Digits(double v) {
    if (!std::isfinite(v)) return v;
    // Scientific with 14 decimals: the 15 significant digits the general number text keeps.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double r = v;
    std::from_chars(buf, written.ptr, r);
    return r;
}

double RoundTo3Decimals(double v) { return xStrToFloat(FF("0.000", v)); }

RoundedText RoundTo7Decimals(double v) {
    RoundedText r{FF("0.0000000", v), 0};
    r.value = xStrToFloat(r.text);
    return r;
}

}  // namespace quarzel

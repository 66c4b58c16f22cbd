// Roundings the results depend on on purpose: a value replaced by the number its printed text
// reads back as, so that later steps (orders, sums, iteration limits) see what the reports show.
// Every such rounding of a computed number is one of these named functions. Values the model
// keeps as text (the bond-type table's lengths, the element amounts of a formula) are rounded by
// the format they are written in, and read back where they are used.
#pragma once

#include <string>

namespace quarzel {

// To 15 significant digits, as the general number text (xFloatToStr) writes it. A value that is
// not finite is returned as it is.
double RoundTo15Digits(double v);

// To 3 decimals, as a "0.000" report column shows it (FF).
double RoundTo3Decimals(double v);

// A value rounded through a fixed-decimal text: the text and the number it reads back as.
struct RoundedText {
    std::string text;
    double value = 0;
};

// To 7 decimals ("0.0000000", FF), as the second coordination sphere keeps its distances and
// positions: the list is ordered and freed of duplicates by these texts, and the values stored
// (and written to JSON) are the ones the texts read back as.
RoundedText RoundTo7Decimals(double v);

}  // namespace quarzel

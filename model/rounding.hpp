// Roundings the results depend on on purpose: a value replaced by the number its printed text
// reads back as, so that later steps (orders, sums, iteration limits) see what the reports show.
// Every such rounding is one of these named functions; nothing else rounds through text.
#pragma once

namespace quarzel {

// To 15 significant digits, as the general number text (xFloatToStr) writes it. A value that is
// not finite is returned as it is.
double RoundTo15Digits(double v);

// To 3 decimals, as a "0.000" report column shows it (FF).
double RoundTo3Decimals(double v);

}  // namespace quarzel

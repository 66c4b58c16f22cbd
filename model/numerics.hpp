// Small numeric helpers shared by the stages.
#pragma once

namespace quarzel {

// num / den, or 0 when den is 0 (a site without charge or multiplicity would otherwise spread
// NaN through every later sum).
constexpr double SafeDiv(double num, double den) { return den == 0.0 ? 0.0 : num / den; }

}  // namespace quarzel

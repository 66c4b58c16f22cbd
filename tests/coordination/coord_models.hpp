// Small hand-built structures for the coordination tests: orthogonal cells and a few atoms.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel::test {

struct Site {
    std::string label;    // "*" first for a generated image
    std::string species;  // species key, e.g. "(O)"
    double x, y, z;
    double charge = 0;
};

// A model with an orthogonal cell a x b x c (TM = diag(a, b, c)), the global thresholds MaxR and
// MaxH = 2.0, and the given cations and anions (asymmetric-unit sites before generated ones).
inline Model MakeModel(double a, double b, double c, const std::vector<Site>& cations,
                       const std::vector<Site>& anions, double maxR = 4.0) {
    Model m;
    SetDefaultSettings(m);
    m.va = a;
    m.vb = b;
    m.vc = c;
    m.valpha = m.vbeta = m.vgamma = 90;
    m.ralpha = m.rbeta = m.rgamma = std::acos(0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m.TM[i][j] = m.TMT[i][j] = 0;
    m.TM[1][1] = a;
    m.TM[2][2] = b;
    m.TM[3][3] = c;
    m.TMT[1][1] = 1 / a;
    m.TMT[2][2] = 1 / b;
    m.TMT[3][3] = 1 / c;
    m.MaxR = maxR;
    m.MaxH = 2.0;
    auto load = [](Records& side, const std::vector<Site>& sites, int& asym, int& gen) {
        int i = 0;
        for (const Site& s : sites) {
            TAtoms& r = side[static_cast<std::size_t>(++i)];
            r.Atomlabel = s.label;
            r.AtomSymbol = s.species;
            r.X = s.x;
            r.Y = s.y;
            r.Z = s.z;
            r.effcharge = s.charge;
            r.Multiplicity = 1;
            r.SymOp = "x,y,z";
            r.RoString = s.species;
            r.Generated = false;
            if (s.label.rfind('*', 0) == 0) ++gen; else ++asym;
        }
    };
    load(m.AC, cations, m.AClength, m.GACLength);
    load(m.AA, anions, m.AAlength, m.GAALength);
    return m;
}

}  // namespace quarzel::test

// Loaded models built directly (no CIF file): P1 cells as the reader and the expansion leave them.
#pragma once

#include <cmath>
#include <string>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "model/text_helpers.hpp"
#include "symmetry/cell.hpp"

namespace quarzel::test {

// Starts a model with an orthogonal cell a x b x c (Å) and the settings of a freshly read file.
inline Model OrthogonalCell(double a, double b, double c) {
    Model m;
    SetDefaultSettings(m);
    m.MaxR = 4.0;
    m.MaxH = 2.0;
    m.Title = "generated";
    m.a = xFloatToStr(a);
    m.b = xFloatToStr(b);
    m.c = xFloatToStr(c);
    m.alpha = m.beta = m.gamma = "90";
    m.spacegroup = "P 1";
    m.SymOpArray = {"x,y,z"};
    PrepareUnitCell(m);
    NullSink sink;
    TransformationMatrix(m, sink);
    m.Loaded = true;
    return m;
}

// Appends an asymmetric-unit site of multiplicity 1 (space group P1), as the loaders fill it.
inline int AddP1Site(Model& m, const std::string& label, const std::string& element, int charge,
                     double x, double y, double z) {
    const bool cation = charge > 0;
    int& n = cation ? m.AClength : m.AAlength;
    ++n;
    TAtoms& t = (cation ? m.AC : m.AA)[n];
    t.Atomlabel = label;
    t.AtomSymbol = "(" + element + ")";
    t.symbol = "1.000." + element;
    t.RoString = element + " " + std::to_string(charge) + " 1";
    t.effcharge = charge;
    t.occupancy = 1;
    t.Multiplicity = 1;
    t.SymOp = "x,y,z";
    t.X = x;
    t.Y = y;
    t.Z = z;
    (cation ? m.StrPosCharge : m.StrNegCharge) += charge;
    return n;
}

// Rock salt (NaCl, a = 5.64 Å) as an na x nb x nc supercell of the conventional cell in P1:
// 4 * na * nb * nc cations and as many anions, every ion in a regular octahedron (2.82 Å).
inline Model RockSaltSupercell(int na, int nb, int nc) {
    constexpr double kA = 5.64;
    Model m = OrthogonalCell(kA * na, kA * nb, kA * nc);
    const double base[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
    int count = 0;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            for (int k = 0; k < nc; ++k)
                for (const auto& p : base) {
                    ++count;
                    const double x = (i + p[0]) / na, y = (j + p[1]) / nb, z = (k + p[2]) / nc;
                    AddP1Site(m, "Na" + std::to_string(count), "Na", 1, x, y, z);
                    // Cl at Na + (1/2, 0, 0) of the conventional cell, wrapped into [0, 1).
                    const double xa = std::fmod(i + p[0] + 0.5, na) / na;
                    AddP1Site(m, "Cl" + std::to_string(count), "Cl", -1, xa, y, z);
                }
    return m;
}

}  // namespace quarzel::test

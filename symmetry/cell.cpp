// Cell metrics and the expansion of the asymmetric unit by the symmetry operators.
#include "symmetry/cell.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/text_helpers.hpp"
#include "symmetry/calc_express.hpp"

namespace quarzel {

namespace {

// Largest number of input decimals that sets the tolerance of the duplicate test; more decimals
// in the file are treated as 7.
constexpr int kMaxCoordDecimals = 7;
// Smallest |sin gamma| and smallest squared volume factor of a usable cell.
constexpr double kMinCellFactor = 1e-12;

double CellNumber(const std::string& s) {
    try {
        return xStrToFloat(s);
    } catch (const ConversionError&) {
        return 0;
    }
}

std::optional<double> CoordValue(const std::string& s) {
    try {
        return xStrToFloat(s);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// The shortest text that reads back as exactly v: generated coordinates keep the full precision
// of the operator applied to the input coordinates.
std::string ExactText(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// A reduced coordinate this close below 1 is 0 pushed below 1 by rounding in the operator.
constexpr double kWrapNoise = 1e-12;

bool IsAnionRow(const SiteRow& row) { return row[3].find('-') != std::string::npos; }

// Two coordinates are the same position when they differ, across the cell edge too, by less than
// the rounding of the input's nd decimals allows (the tolerances of EqualCoords for nd):
// - four or more decimals: below two units of the last digit (0.0002 for four), so 1/3 and 2/3
//   written 0.3333 and 0.6667 survive x-y (0.6666 against 0.6667);
// - three decimals: up to one unit inclusive (0.001); the strict bound would miss 0.333/0.667
//   images by exactly that unit;
// - one or two decimals: below one unit (0.1, 0.01); a wider bound would merge real neighbours.
// Counted in tenths of the input's last digit (nd + 1 decimals) so that float noise cannot
// decide.
struct SameCoordinate {
    double scale;     // 10^(nd+1)
    long long limit;  // tolerance in those units (strictly below)
    explicit SameCoordinate(int nd)
        : scale(std::pow(10.0, nd + 1)), limit(nd >= 4 ? 20 : (nd == 3 ? 11 : 10)) {}
    bool operator()(double a, double b) const {
        double d = std::fabs(a - b);
        d = std::min(d, 1.0 - d);
        return std::llround(d * scale) < limit;
    }
};

struct RowPosition {
    double v[3] = {0, 0, 0};
    bool ok = false;
    bool anion = false;
};

RowPosition PositionOf(const SiteRow& row) {
    RowPosition p;
    p.anion = IsAnionRow(row);
    p.ok = true;
    for (int c = 0; c < 3; ++c) {
        auto v = CoordValue(row[static_cast<std::size_t>(5 + c)]);
        if (!v) {
            p.ok = false;
            break;
        }
        p.v[c] = *v;
    }
    return p;
}

// The known positions, hashed by cell of a grid whose bins are at least as wide as the tolerance
// of SameCoordinate, so a new position is compared only with those of its own and the adjacent
// bins (across the cell edge too) instead of with every earlier one. Positions outside [0, 1)
// (possible in the asymmetric unit as read) are compared with every new one, as before.
class PositionIndex {
public:
    explicit PositionIndex(const SameCoordinate& same) : same_(same) {
        const double tolerance = static_cast<double>(same.limit) / same.scale;
        // 1% wider than the tolerance so the rounding of the bin index cannot lose a neighbour.
        bins_ = static_cast<int>(std::clamp(std::floor(1.0 / (tolerance * 1.01)), 1.0, kMaxBins));
    }

    void Add(const RowPosition& p) {
        if (!p.ok) return;
        int b[3];
        if (!BinOf(p.v, b)) {
            outside_.push_back(p);
            return;
        }
        cells_[Key(b[0], b[1], b[2])].push_back(p);
    }

    bool Contains(const double v[3], bool anion) const {
        auto same = [&](const RowPosition& p) {
            return p.anion == anion && same_(v[0], p.v[0]) && same_(v[1], p.v[1]) && same_(v[2], p.v[2]);
        };
        for (const RowPosition& p : outside_)
            if (same(p)) return true;
        int b[3];
        if (!BinOf(v, b)) {  // not binned: compare with all
            for (const auto& [key, list] : cells_)
                for (const RowPosition& p : list)
                    if (same(p)) return true;
            return false;
        }
        std::array<std::vector<int>, 3> around;
        for (int a = 0; a < 3; ++a) {
            for (int d = -1; d <= 1; ++d) {
                const int n = ((b[a] + d) % bins_ + bins_) % bins_;
                if (std::find(around[a].begin(), around[a].end(), n) == around[a].end()) around[a].push_back(n);
            }
        }
        for (int x : around[0])
            for (int y : around[1])
                for (int z : around[2]) {
                    auto it = cells_.find(Key(x, y, z));
                    if (it == cells_.end()) continue;
                    for (const RowPosition& p : it->second)
                        if (same(p)) return true;
                }
        return false;
    }

private:
    static constexpr double kMaxBins = 1 << 20;

    bool BinOf(const double v[3], int b[3]) const {
        for (int a = 0; a < 3; ++a) {
            if (!(v[a] >= 0 && v[a] < 1)) return false;
            b[a] = std::min(static_cast<int>(v[a] * bins_), bins_ - 1);
        }
        return true;
    }
    static std::uint64_t Key(int x, int y, int z) {
        return (static_cast<std::uint64_t>(x) << 42) | (static_cast<std::uint64_t>(y) << 21) |
               static_cast<std::uint64_t>(z);
    }

    SameCoordinate same_;
    int bins_ = 1;
    std::unordered_map<std::uint64_t, std::vector<RowPosition>> cells_;
    std::vector<RowPosition> outside_;
};


// An operator parsed once: one evaluator per component, variables x, y, z in that order.
struct ParsedOperator {
    std::string text;  // blanks removed, as given
    TCalcExpress comp[3];
};

// Parses "a,b,c" into three evaluators; false when the text has not exactly three components or
// one of them does not parse.
bool ParseOperator(const std::string& op, ParsedOperator& out) {
    out.text = ElimBlanks(op);
    const std::string lower = AsciiLower(out.text);
    if (std::count(lower.begin(), lower.end(), ',') != 2) return false;
    const std::vector<std::string> names = {"x", "y", "z"};
    std::size_t start = 0;
    for (int c = 0; c < 3; ++c) {
        const std::size_t comma = lower.find(',', start);
        const std::string part = lower.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma + 1;
        if (part.empty()) return false;
        out.comp[c].init(part);
        out.comp[c].SetVariables(names);
        if (out.comp[c].Err() || !out.comp[c].HasTree()) return false;
    }
    return true;
}

std::string OperatorMessage(const std::string& op) {
    // A crafted operator may be many kilobytes long: its start names it well enough.
    constexpr std::size_t kShown = 60;
    const std::string shown = op.size() > kShown ? op.substr(0, kShown) + "..." : op;
    return "Cannot evaluate the symmetry operator '" + shown + "'.";
}

std::string CapacityMessage() {
    return "The unit cell holds more than " + std::to_string(MaxAtomRecords()) + " positions, which would need more than " +
           std::to_string(kMaxModelBytes >> 20) + " MB of memory; Quarzel cannot handle this structure.";
}

// A site whose image under an operator falls onto the site itself within the input's precision
// lies on a special position that the file's digits only approximate (0.66667 for 2/3): it is
// moved onto it exactly, the mean of those images, so that every image and bond has the site's
// symmetry. The operators have been checked to evaluate.
void SnapToSpecialPositions(Model& m, const std::vector<ParsedOperator>& ops, const SameCoordinate& same) {
    for (int side = 1; side <= 2; ++side) {
        Records& rec = m.Side(side);
        for (int i = 1; i <= m.Length(side); ++i) {
            TAtoms& atom = rec[static_cast<std::size_t>(i)];
            const double xyz[3] = {atom.X, atom.Y, atom.Z};
            double sum[3] = {atom.X, atom.Y, atom.Z};
            int count = 1;
            for (const ParsedOperator& op : ops) {
                double w[3];
                bool onSite = true;
                for (int c = 0; c < 3 && onSite; ++c) {
                    w[c] = op.comp[c].calc(xyz, 2);
                    w[c] -= std::round(w[c] - xyz[c]);  // the lattice image nearest the site
                    onSite = std::isfinite(w[c]) && same(w[c], xyz[c]);
                }
                if (!onSite) continue;
                for (int c = 0; c < 3; ++c) sum[c] += w[c];
                ++count;
            }
            if (count == 1) continue;
            atom.X = sum[0] / count;
            atom.Y = sum[1] / count;
            atom.Z = sum[2] / count;
            const auto cart = FracToCart(m, atom.X, atom.Y, atom.Z);
            atom.CX = cart[0];
            atom.CY = cart[1];
            atom.CZ = cart[2];
        }
    }
}

// Parses the operators of m.SymOpArray after the identity; false (with the message) when one
// cannot be evaluated.
bool ParseOperators(const Model& m, std::vector<ParsedOperator>& ops, MessageSink& sink) {
    std::vector<ParsedOperator> parsed(m.SymOpArray.size() > 1 ? m.SymOpArray.size() - 1 : 0);
    ops.swap(parsed);
    for (std::size_t j = 1; j < m.SymOpArray.size(); ++j) {
        if (!ParseOperator(m.SymOpArray[j], ops[j - 1])) {
            sink.Message(OperatorMessage(ElimBlanks(m.SymOpArray[j])));
            return false;
        }
    }
    return true;
}

}  // namespace

void PrepareUnitCell(Model& m) {
    m.va = CellNumber(m.a);
    m.vb = CellNumber(m.b);
    m.vc = CellNumber(m.c);
    m.valpha = CellNumber(m.alpha);
    m.vbeta = CellNumber(m.beta);
    m.vgamma = CellNumber(m.gamma);
    m.ralpha = m.valpha * std::numbers::pi / 180;
    m.rbeta = m.vbeta * std::numbers::pi / 180;
    m.rgamma = m.vgamma * std::numbers::pi / 180;
}

bool TransformationMatrix(Model& m, MessageSink& sink) {
    const double a = m.va, b = m.vb, c = m.vc;
    const double ca = std::cos(m.ralpha), cb = std::cos(m.rbeta), cg = std::cos(m.rgamma);
    const double sg = std::sin(m.rgamma);
    const double f = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;  // (V / abc)^2
    if (!(a > 0) || !(b > 0) || !(c > 0) || !std::isfinite(a * b * c) || !(std::fabs(sg) > kMinCellFactor) ||
        !(f > kMinCellFactor)) {
        sink.Message("Invalid unit-cell parameters.");
        return false;
    }
    const double V = a * b * c * std::sqrt(f);
    auto& TM = m.TM;
    TM[1][1] = a;  TM[1][2] = b * cg;  TM[1][3] = c * cb;
    TM[2][1] = 0;  TM[2][2] = b * sg;  TM[2][3] = c * (ca - cb * cg) / sg;
    TM[3][1] = 0;  TM[3][2] = 0;       TM[3][3] = V / (a * b * sg);
    auto& TMT = m.TMT;
    TMT[1][1] = 1 / a;  TMT[1][2] = -cg / (a * sg);  TMT[1][3] = b * c * (ca * cg - cb) / (V * sg);
    TMT[2][1] = 0;      TMT[2][2] = 1 / (b * sg);    TMT[2][3] = a * c * (cb * cg - ca) / (V * sg);
    TMT[3][1] = 0;      TMT[3][2] = 0;               TMT[3][3] = a * b * sg / V;
    return true;
}

std::array<double, 3> FracToCart(const Model& m, double x, double y, double z) {
    std::array<double, 3> r{};
    for (int i = 1; i <= 3; ++i)
        r[static_cast<std::size_t>(i - 1)] = m.TM[i][1] * x + m.TM[i][2] * y + m.TM[i][3] * z;
    return r;
}

std::array<double, 3> CartToFrac(const Model& m, double cx, double cy, double cz) {
    std::array<double, 3> r{};
    for (int i = 1; i <= 3; ++i)
        r[static_cast<std::size_t>(i - 1)] = m.TMT[i][1] * cx + m.TMT[i][2] * cy + m.TMT[i][3] * cz;
    return r;
}

bool GenerateAtoms(Model& m, MessageSink& sink) {
    m.GACLength = 0;
    m.GAALength = 0;
    if (m.SiteTable.empty()) m.SiteTable.emplace_back();  // header row
    const std::size_t asymRows = static_cast<std::size_t>(1 + m.AClength + m.AAlength);
    if (m.SiteTable.size() > asymRows) m.SiteTable.resize(asymRows);
    if (std::string msg = MemoryCheck(m.AClength, m.AAlength); !msg.empty()) {
        sink.Message(msg);
        return false;
    }
    const long long maxRecords = MaxAtomRecords();

    std::vector<ParsedOperator> ops;
    if (!ParseOperators(m, ops, sink)) return false;

    const int nd = std::clamp(Decimals(m), 1, kMaxCoordDecimals);
    const SameCoordinate same(nd);

    PositionIndex known(same);
    for (std::size_t r = 1; r < m.SiteTable.size(); ++r) known.Add(PositionOf(m.SiteTable[r]));

    auto fail = [&](const std::string& message) {
        m.SiteTable.resize(std::min(m.SiteTable.size(), asymRows));
        m.GACLength = 0;
        m.GAALength = 0;
        sink.Message(message);
        return false;
    };

    SnapToSpecialPositions(m, ops, same);

    for (int side = 1; side <= 2; ++side) {
        const bool anions = side == 2;
        const Records& rec = anions ? m.AA : m.AC;
        const int n = anions ? m.AAlength : m.AClength;
        int& generated = anions ? m.GAALength : m.GACLength;
        for (int i = 1; i <= n; ++i) {
            const TAtoms& atom = rec[static_cast<std::size_t>(i)];
            const double xyz[3] = {atom.X, atom.Y, atom.Z};
            for (const ParsedOperator& op : ops) {
                double v[3];
                std::string text[3];
                for (int c = 0; c < 3; ++c) {
                    double w = op.comp[c].calc(xyz, 2);
                    if (!std::isfinite(w)) return fail(OperatorMessage(op.text));
                    w -= std::floor(w);  // into [0, 1)
                    if (w > 1 - kWrapNoise) w = 0;
                    text[c] = ExactText(w);
                    v[c] = w;
                }
                if (known.Contains(v, anions)) continue;
                if (m.AClength + m.AAlength + m.GACLength + m.GAALength + 1 > maxRecords) return fail(CapacityMessage());
                SiteRow row{};
                row[0] = std::to_string(m.SiteTable.size());
                row[1] = "*" + atom.Atomlabel;
                row[2] = atom.symbol;
                std::string charge = FF("0.000", std::fabs(atom.effcharge));
                // The row's kind is read from this text, so an anion keeps its "-" even at 0.
                row[3] = anions ? "-" + charge : charge;
                row[4] = std::to_string(atom.Multiplicity);
                row[5] = text[0];
                row[6] = text[1];
                row[7] = text[2];
                row[8] = FF("0.000", atom.occupancy);
                row[9] = atom.RoString;
                row[10] = op.text;
                row[11] = atom.AtomSymbol;
                m.SiteTable.push_back(row);
                RowPosition p;
                p.ok = true;
                p.anion = anions;
                for (int c = 0; c < 3; ++c) p.v[c] = v[c];
                known.Add(p);
                ++generated;
            }
        }
    }
    return true;
}

void SnapToSpecialPositions(Model& m) {
    std::vector<ParsedOperator> ops;
    NullSink quiet;
    if (!ParseOperators(m, ops, quiet)) return;  // GenerateAtoms reports it
    SnapToSpecialPositions(m, ops, SameCoordinate(std::clamp(Decimals(m), 1, kMaxCoordDecimals)));
}

bool CalcMultiplicities(Model& m, MessageSink& sink) {
    const std::size_t rows = m.SiteTable.size();
    const std::size_t o = std::min(rows == 0 ? 0 : rows - 1, static_cast<std::size_t>(std::max(0, m.AClength + m.AAlength)));
    std::map<std::string, int> generatedPerLabel;
    for (std::size_t j = o + 1; j < rows; ++j) ++generatedPerLabel[Star(m.SiteTable[j][1])];
    std::map<std::string, int> multiplicity;
    for (std::size_t i = 1; i <= o; ++i) {
        const std::string& label = m.SiteTable[i][1];
        auto it = generatedPerLabel.find(label);
        const int k = 1 + (it == generatedPerLabel.end() ? 0 : it->second);
        if (k > kMaxEquivalentPositions) {
            sink.Message("The site " + label + " has " + std::to_string(k) +
                         " positions in the unit cell, more than the " +
                         std::to_string(kMaxEquivalentPositions) +
                         " Quarzel can handle.");
            return false;
        }
        multiplicity[label] = k;
    }
    for (std::size_t i = 1; i <= o; ++i) m.SiteTable[i][4] = std::to_string(multiplicity[m.SiteTable[i][1]]);
    for (std::size_t j = o + 1; j < rows; ++j) {
        auto it = multiplicity.find(Star(m.SiteTable[j][1]));
        if (it != multiplicity.end()) m.SiteTable[j][4] = std::to_string(it->second);
    }
    return true;
}

void Ortho(Model& m) {
    for (int side = 1; side <= 2; ++side) {
        Records& rec = m.Side(side);
        const int n = m.Length(side);
        for (int i = 1; i <= n; ++i) {
            TAtoms& t = rec[static_cast<std::size_t>(i)];
            for (int k = 1; k <= t.Coor; ++k) {
                const auto cart = FracToCart(m, t.BondCoorX[k], t.BondCoorY[k], t.BondCoorZ[k]);
                t.BondCoorCX[k] = cart[0];
                t.BondCoorCY[k] = cart[1];
                t.BondCoorCZ[k] = cart[2];
            }
        }
    }
}

}  // namespace quarzel

// The structure model: atom records, structure, settings and results of one structure, in one object.
#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quarzel {

// Limits that the program turns into messages (see the README's "Limits").
inline constexpr int kMaxLigands = 50;        // ligands accepted within the coordination radius
inline constexpr int kMaxWorkPositions = kMaxLigands;  // working positions of the face search (SplitTable): one per ligand
inline constexpr int kMaxBondTypes = 50;      // rows of MaxBondLengths
// Largest 1-based index a growing list accepts: a guard against a garbage index, far above any
// structure the memory bound admits.
inline constexpr int kMaxListIndex = 1 << 26;

// A fixed array indexed from 1 to N. Element 0 exists but is never used; indexing outside 0..N
// throws instead of corrupting memory.
template <class T, int N>
struct Arr1 {
    std::array<T, N + 1> v{};
    T& operator[](int i) { return v.at(static_cast<std::size_t>(i)); }
    const T& operator[](int i) const { return v.at(static_cast<std::size_t>(i)); }
    static constexpr int capacity() { return N; }
    void fill(const T& x) { v.fill(x); }
};

// A list indexed from 1 that grows as it is written: writing entry k makes entries 0..k exist
// (value-initialised); reading an entry never written gives the value-initialised T. Element 0
// is never used. A negative or absurd index throws.
template <class T>
class List1 {
public:
    T& operator[](int i) {
        const std::size_t k = Index(i);
        if (k >= v_.size()) v_.resize(k + 1);
        return v_[k];
    }
    const T& operator[](int i) const {
        const std::size_t k = Index(i);
        if (k < v_.size()) return v_[k];
        static const T kEmpty{};
        return kEmpty;
    }
    // Number of entries that exist (including element 0).
    std::size_t size() const { return v_.size(); }
    void clear() { v_.clear(); }
    void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }
    friend bool operator==(const List1& a, const List1& b) = default;

private:
    static std::size_t Index(int i) {
        if (i < 0 || i > kMaxListIndex) throw std::out_of_range("list index out of range");
        return static_cast<std::size_t>(i);
    }
    std::vector<T> v_;
};

template <int N> using DArr = Arr1<double, N>;
// Per-ligand lists of a centre (entries 1..Coor, 1..HSPCount, 1..FacesNo ...).
using DList = List1<double>;
using IList = List1<int>;
using SList = List1<std::string>;

// One atom record. Asymmetric-unit records are also coordination centres with up to 50 ligands
// held in parallel per-ligand arrays (entries 1..Coor); sub-polyhedron arrays hold 1..HSPCount.
struct TAtoms {
    std::string Atomlabel;
    std::string AtomSymbol;
    int HSPCount = 0;
    IList HSPCoor;
    SList HSPsymb;
    IList HSPFirstIndex;
    DList HSPSumqij;
    DList HSPECoN;
    DList HSPWAverageDist;
    DList HSPMinDist;
    DList HSPSumQx;
    DList HSPSumQj;
    double AvDist = 0;
    double AvDistSel = 0;
    SList BondBVS;
    DList BondCharge;
    IList BondMult;
    DList BondCoorX;
    DList BondCoorY;
    DList BondCoorZ;
    DList BondCoorCX;
    DList BondCoorCY;
    DList BondCoorCZ;
    DList BondCenDist;
    // [k][1]: index of the ligand's record in the opposite array; [k][2]: position of the same
    // bond in that record's ligand list. 0 means "no link".
    List1<std::array<int, 3>> BondIndex;
    SList BondingAtoms;
    double BondSD = 0;
    SList BondSymOp;
    SList BondSymTrans;
    SList BondSymbol;
    double BVS = 0;
    DList BW;
    int Coor = 0;
    DArr<3> CenVector;
    DList deltaBVS;
    DList deltaqicat;
    DList deltaQrs;
    DList deltaQx;
    DList deltaQj;
    DList deltaQa;
    double deltaR = 0;
    DList Diff;
    DList Dist;
    double ECoN = 0;
    int ECoor = 0;
    double EDEV = 0;
    double effcharge = 0;
    DList effRo;
    DList effB;
    DList ExpDist;
    int FacesNo = 0;
    int DispFacesNo = 0;
    SList Faces;
    bool Generated = false;
    bool HasBVS = false;
    double MAPDLig = 0;
    int MCoor = 0;
    double MinDist = 0;
    int Multiplicity = 0;
    double Nearest = 0;
    double occupancy = 0;
    double PolDistortion = 0;
    double QA = 0;
    double QC = 0;
    double QX = 0;
    std::string RoString;
    std::string RoSearch;
    int SCoor = 0;
    SList SecSphereAtoms;
    DList SecSphereDist;
    DList SecSphereX;
    DList SecSphereY;
    DList SecSphereZ;
    SList SecSphereSymOp;
    SList SecSphereSymTrans;
    int SecSphereCoor = 0;
    std::string symbol;
    std::string SymOp;
    std::string SymTrans;
    double WAverageDist = 0;
    double X = 0, Y = 0, Z = 0;
    double CX = 0, CY = 0, CZ = 0;
    double Xo = 0, Yo = 0, Zo = 0;
    double CXo = 0, CYo = 0, CZo = 0;
    double CentroidCA = 0;
    double PolVolume = 0;
    double IdealPolVolume = 0;
    double IdealPolDistortion = 0;
    double Variance = 0;
    double SRadius = 0;
    double LECC = 0;
    double SECC = 0;
    double SVolume = 0;
    double CenBondSD = 0;
    double SPHV = 0;
    double SPHL = 0;
    std::string IdealPolyhedron;
    SList CPFaces;
    DList PartVolumes;
    int VolFaces = 0;
    int IPFaces = 0;
    DList SBondCoorX;
    DList SBondCoorY;
    DList SBondCoorZ;
    Arr1<std::string, 12> Splits;
    int SplitsNo = 0;
    int SFacesNo = 0;
    SList SFaces;
    SList SplitTable;
    SList AdjacentFaces;
    SList DAngles;
};

// Every per-bond list of a centre, entry k belonging to its k-th ligand. Clearing and reordering
// the ligands of a centre go through this one list, so no field can be left behind.
template <class Atom, class F>
void ForEachBondField(Atom& r, F&& f) {
    f(r.Dist);
    f(r.BW);
    f(r.BondCharge);
    f(r.BondCoorX);
    f(r.BondCoorY);
    f(r.BondCoorZ);
    f(r.BondCoorCX);
    f(r.BondCoorCY);
    f(r.BondCoorCZ);
    f(r.BondCenDist);
    f(r.BondIndex);
    f(r.BondMult);
    f(r.BondingAtoms);
    f(r.BondSymOp);
    f(r.BondSymTrans);
    f(r.BondBVS);
    f(r.BondSymbol);
    f(r.deltaBVS);
    f(r.deltaqicat);
    f(r.deltaQrs);
    f(r.deltaQx);
    f(r.deltaQj);
    f(r.deltaQa);
    f(r.effRo);
    f(r.effB);
    f(r.ExpDist);
}

// The records of one side, indexed from 1 (element 0 unused): asymmetric unit first, generated
// images after it. Sized to the structure when it is read; writing a record beyond the end adds
// it, and the records already there stay where they are (references to them remain valid).
class Records {
public:
    Records() : r_(1) {}
    TAtoms& operator[](std::size_t i) {
        Check(i);
        if (i >= r_.size()) r_.resize(i + 1);
        return r_[i];
    }
    const TAtoms& operator[](std::size_t i) const { return r_.at(i); }
    TAtoms& at(std::size_t i) { return r_.at(i); }
    const TAtoms& at(std::size_t i) const { return r_.at(i); }
    // Number of records 1..n that exist.
    int count() const { return static_cast<int>(r_.size()) - 1; }
    // Makes records 1..n exist, all of them fresh.
    void reset(int n) {
        r_.clear();
        r_.resize(static_cast<std::size_t>(n < 0 ? 0 : n) + 1);
    }
    // Makes records 1..n exist, keeping those already there.
    void reserveRecords(int n) {
        if (n > count()) r_.resize(static_cast<std::size_t>(n) + 1);
    }

private:
    static void Check(std::size_t i) {
        if (i > static_cast<std::size_t>(kMaxListIndex)) throw std::out_of_range("atom record index out of range");
    }
    std::deque<TAtoms> r_;
};

// One row of the site table: twelve text columns 0..11 (see input/site_table.hpp).
using SiteRow = std::array<std::string, 12>;

// ----- the parts of a model -----

// The structure as read: file, cell, operators, site table and the counts of the records.
struct Structure {
    std::string Title;       // file name without folder and first ".cif"
    std::string OutPath;     // folder of the input file, with trailing separator
    std::string SourcePath;  // full path of the opened file
    std::string a, b, c;
    std::string alpha, beta, gamma;
    std::string spacegroup;
    bool SymList = false;
    std::string Sgn, Charge;
    double StrPosCharge = 0, StrNegCharge = 0;
    int AClength = 0, AAlength = 0;
    int GACLength = 0, GAALength = 0;
    int TotACLength = 0, TotAALength = 0;
    std::vector<std::string> SymOpArray;  // symmetry operator texts, 0-based list
    // Site table: row 0 is the header, rows 1..n the sites (see input/site_table.hpp).
    std::vector<SiteRow> SiteTable;
    bool Loaded = false;  // a structure has been read without error

    // Cell metrics.
    double va = 0, vb = 0, vc = 0;
    double valpha = 0, vbeta = 0, vgamma = 0;
    double ralpha = 0, rbeta = 0, rgamma = 0;
    Arr1<DArr<3>, 3> TM;   // fractional -> Cartesian, TM[i][j], 1-based
    Arr1<DArr<3>, 3> TMT;  // Cartesian -> fractional
};

// The calculation settings with their program-start values: resetting is `settings = {}`,
// copying is an assignment. The settings dialog and the command line both fill this value
// through model/settings_validation.
struct Settings {
    bool ShowCations = true;
    int ThresOption = 0;  // 0 global, 1 bond-type, 2 per-centre thresholds
    double MaxR = 4.0;
    double MaxH = 2.0;
    bool NearestLimit = false;
    bool ExZeroW = false;
    bool NonIt = false;
    bool ChardiIT = false;
    int EndItOption = 1;
    double Threshold = 0.005;
    double MAPDImprovement = 1.0;
    double MinDih = 170;
    double MaxSDist = 0.8;
    Arr1<std::array<std::string, 4>, kMaxBondTypes> MaxBondLengths;  // [row][1..3]
    int BondTypesNr = 0;
    bool GotMaxLengths = false;
    bool DetailedResults = false;  // detailed (true) or summary report
    bool Omit = false;             // omit zero-weight bonds from the reports
    bool AutoSave = false;         // write each shown report next to the input file
};

// Where the program finds its inputs beside the structure file.
struct InputOptions {
    std::string BVParmPath;  // explicit bond-valence parameter file ("" = search)
    std::string ExeDir;      // folder of the running program, searched for bvsparm.cif ("" = ask the OS)
    // Charge of every site of an element whose file gives none, e.g. {"Si", 4}, {"O", -2}.
    std::vector<std::pair<std::string, double>> ReaderDefaultCharges;
    bool ReaderDefaultOccupancy = false;  // a missing occupancy column reads as 1
};

// The results of the last calculation that are not per record.
struct Results {
    bool IsCoordination = false;
    bool IsHydrogen = false;
    bool HC = false, HA = false, HH = false;
    bool NoBVS = false;
    bool FoundRo = false;
    int iterations = 0;
    double DiffMax = 0;
    double DevQXCC = 0, DevQACC = 0, DevQXAC = 0, DevQAAC = 0;
    double devBVSC = 0, devBVSA = 0;
    double DevBaurC = 0, DevBaurA = 0;
    double DevBrownC = 0, DevBrownA = 0;
    double CDPosCharge = 0, CDNegCharge = 0, CDEV = 0, EV = 0;
    double GII = 0, GIICat = 0, GIIAn = 0;
    std::string StructureFormula, ChargeFormula, BVSFormula;
    double timeelapsed1 = 0, timeelapsed2 = 0, timeelapsed3 = 0;
    bool Calculated = false;
    bool ShowingPolGeom = false;
    std::string BVParmSource;  // which bond-valence table the last calculation used
    // The settings the last calculation ran with: its reports state these thresholds even when
    // the settings have changed since. Empty when no calculation has run.
    std::optional<Settings> CalculatedWith;
};

// Everything the program knows about one opened structure, made of the parts above and the
// atom records. Every stage takes the model explicitly; there is no global state.
struct Model : Structure, Settings, InputOptions, Results {
    Records AC;  // cations
    Records AA;  // anions

    Settings& settings() { return *this; }
    const Settings& settings() const { return *this; }
    Structure& structure() { return *this; }
    const Structure& structure() const { return *this; }
    Results& results() { return *this; }
    const Results& results() const { return *this; }

    // Records of side ca: 1 = cations (AC), 2 = anions (AA); Other(ca) is the opposite side.
    Records& Side(int ca) { return ca == 1 ? AC : AA; }
    const Records& Side(int ca) const { return ca == 1 ? AC : AA; }
    Records& Other(int ca) { return ca == 1 ? AA : AC; }
    const Records& Other(int ca) const { return ca == 1 ? AA : AC; }
    int Length(int ca) const { return ca == 1 ? AClength : AAlength; }
    int TotLength(int ca) const { return ca == 1 ? TotACLength : TotAALength; }
};

// Memory the records of a structure with this many cation and anion records need, estimated
// before they are made (records, their ligand lists and the site table), in bytes.
std::size_t EstimatedRecordBytes(long long cations, long long anions);
// Largest estimate a structure may need; above it, reading refuses the structure.
inline constexpr std::size_t kMaxModelBytes = std::size_t{2} << 30;  // 2 GiB
// Largest number of records (cations and anions together) within kMaxModelBytes.
long long MaxAtomRecords();
// "" when records for this many atoms fit within kMaxModelBytes, else the message refusing them.
std::string MemoryCheck(long long cations, long long anions);

// The settings the results of m were calculated with: those of the last calculation, or the
// current settings when none has run (results put in place by hand).
const Settings& CalculationSettings(const Model& m);

// Sets the settings to their program-start values: m.settings() = {}.
void SetDefaultSettings(Model& m);

// Clears the ligand lists and bond results of records 1..Tot*Length (before a distance search).
void InitializeRecords(Model& m);

// Clears every asymmetric-unit record of the current counts.
void AtomRecordClear(Model& m);

}  // namespace quarzel

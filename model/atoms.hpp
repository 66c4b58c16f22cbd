// The structure model: atom records, settings and results of one structure, held in one object.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quarzel {

// Capacities of the record arrays (see the README's "Limits").
inline constexpr int kMaxRecords = 1000;      // records per kind (cations, anions)
inline constexpr int kMaxLigands = 50;        // ligands, sub-polyhedra, faces, second-sphere atoms
inline constexpr int kMaxWorkPositions = kMaxLigands;  // working positions of the face search (SplitTable): one per ligand
inline constexpr int kMaxBondTypes = 50;      // rows of MaxBondLengths

// A fixed array indexed from 1 to N, as every per-ligand and per-record list of the model is.
// Element 0 exists but is never used; indexing outside 0..N throws instead of corrupting memory.
template <class T, int N>
struct Arr1 {
    std::array<T, N + 1> v{};
    T& operator[](int i) { return v.at(static_cast<std::size_t>(i)); }
    const T& operator[](int i) const { return v.at(static_cast<std::size_t>(i)); }
    static constexpr int capacity() { return N; }
    void fill(const T& x) { v.fill(x); }
};

template <int N> using DArr = Arr1<double, N>;
template <int N> using IArr = Arr1<int, N>;
template <int N> using SArr = Arr1<std::string, N>;

// One atom record. Asymmetric-unit records are also coordination centres with up to 50 ligands
// held in parallel per-ligand arrays (entries 1..Coor); sub-polyhedron arrays hold 1..HSPCount.
struct TAtoms {
    std::string Atomlabel;
    std::string AtomSymbol;
    int HSPCount = 0;
    IArr<kMaxLigands> HSPCoor;
    SArr<kMaxLigands> HSPsymb;
    IArr<kMaxLigands> HSPFirstIndex;
    DArr<kMaxLigands> HSPSumqij;
    DArr<kMaxLigands> HSPECoN;
    DArr<kMaxLigands> HSPWAverageDist;
    DArr<kMaxLigands> HSPMinDist;
    DArr<kMaxLigands> HSPSumQx;
    DArr<kMaxLigands> HSPSumQj;
    double AvDist = 0;
    double AvDistSel = 0;
    SArr<kMaxLigands> BondBVS;
    DArr<kMaxLigands> BondCharge;
    IArr<kMaxLigands> BondMult;
    DArr<kMaxLigands> BondCoorX;
    DArr<kMaxLigands> BondCoorY;
    DArr<kMaxLigands> BondCoorZ;
    DArr<kMaxLigands> BondCoorCX;
    DArr<kMaxLigands> BondCoorCY;
    DArr<kMaxLigands> BondCoorCZ;
    DArr<kMaxLigands> BondCenDist;
    // [k][1]: index of the ligand's record in the opposite array; [k][2]: position of the same
    // bond in that record's ligand list. 0 means "no link".
    Arr1<std::array<int, 3>, kMaxLigands> BondIndex;
    SArr<kMaxLigands> BondingAtoms;
    double BondSD = 0;
    SArr<kMaxLigands> BondSymOp;
    SArr<kMaxLigands> BondSymTrans;
    SArr<kMaxLigands> BondSymbol;
    std::string BondStringX;
    std::string BondStringA;
    double BVS = 0;
    DArr<kMaxLigands> BW;
    int Coor = 0;
    DArr<3> CenVector;
    DArr<kMaxLigands> deltaBVS;
    DArr<kMaxLigands> deltaqicat;
    DArr<kMaxLigands> deltaQrs;
    DArr<kMaxLigands> deltaQx;
    DArr<kMaxLigands> deltaQj;
    DArr<kMaxLigands> deltaQa;
    double deltaR = 0;
    DArr<kMaxLigands> Diff;
    DArr<kMaxLigands> Dist;
    DArr<kMaxLigands> DistNew;
    double ECoN = 0;
    int ECoor = 0;
    double EDEV = 0;
    double effcharge = 0;
    DArr<kMaxLigands> effRo;
    DArr<kMaxLigands> effB;
    DArr<kMaxLigands> ExpDist;
    int FacesNo = 0;
    int DispFacesNo = 0;
    SArr<kMaxLigands> Faces;
    bool Generated = false;
    bool HasBVS = false;
    double MAPDLig = 0;
    int MCoor = 0;
    double MinDist = 0;
    int Multiplicity = 0;
    double Nearest = 0;
    IArr<kMaxLigands> newindex;
    double occupancy = 0;
    IArr<kMaxLigands> oldindex;
    double PolDistortion = 0;
    double QA = 0;
    double QC = 0;
    double QX = 0;
    std::string RoString;
    std::string RoSearch;
    int SCoor = 0;
    SArr<kMaxLigands> SecSphereAtoms;
    DArr<kMaxLigands> SecSphereDist;
    DArr<kMaxLigands> SecSphereX;
    DArr<kMaxLigands> SecSphereY;
    DArr<kMaxLigands> SecSphereZ;
    SArr<kMaxLigands> SecSphereSymOp;
    SArr<kMaxLigands> SecSphereSymTrans;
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
    SArr<kMaxLigands> CPFaces;
    DArr<kMaxLigands> PartVolumes;
    int VolFaces = 0;
    int IPFaces = 0;
    DArr<kMaxLigands> SBondCoorX;
    DArr<kMaxLigands> SBondCoorY;
    DArr<kMaxLigands> SBondCoorZ;
    SArr<12> Splits;
    int SplitsNo = 0;
    int SFacesNo = 0;
    SArr<kMaxLigands> SFaces;
    SArr<kMaxWorkPositions> SplitTable;
    SArr<kMaxLigands> AdjacentFaces;
    SArr<kMaxLigands> DAngles;
};

// One row of the site table: twelve text columns 0..11 (see input/site_table.hpp).
using SiteRow = std::array<std::string, 12>;

// Everything the program knows about one opened structure: records, counts, settings and results.
// Every stage takes the model explicitly; there is no global state.
struct Model {
    Model() : AC(kMaxRecords + 1), AA(kMaxRecords + 1) {}

    // Records, indexed 1..kMaxRecords (index 0 unused): asymmetric unit first, generated after it.
    std::vector<TAtoms> AC;  // cations
    std::vector<TAtoms> AA;  // anions

    // ----- structure input (written at every file opening) -----
    std::string Title;    // file name without folder and first ".cif"
    std::string OutPath;  // folder of the input file, with trailing separator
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

    // ----- cell metrics -----
    double va = 0, vb = 0, vc = 0;
    double valpha = 0, vbeta = 0, vgamma = 0;
    double ralpha = 0, rbeta = 0, rgamma = 0;
    Arr1<DArr<3>, 3> TM;   // fractional -> Cartesian, TM[i][j], 1-based
    Arr1<DArr<3>, 3> TMT;  // Cartesian -> fractional

    // ----- settings -----
    bool ShowCations = true;
    int ThresOption = 0;
    double MaxR = 0;
    double MaxH = 0;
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
    std::string BVParmPath;        // explicit bond-valence parameter file ("" = search)

    // ----- results of the last calculation -----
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
    int maxlenlabelAC = 0, maxlensymAC = 0, maxlenbondAC = 0;
    int maxlenlabelAA = 0, maxlensymAA = 0, maxlenbondAA = 0;
    bool Calculated = false;
    bool ShowingPolGeom = false;
    bool Loaded = false;               // a structure has been read without error
    std::string BVParmSource;          // which bond-valence table the last calculation used

    // ----- bond valence (charge subsystem) -----
    std::string ExeDir;  // folder of the running program, searched for bvsparm.cif ("" = ask the OS)

    // ----- reader options (command line; off unless asked for) -----
    // Charge of every site of an element whose file gives none, e.g. {"Si", 4}, {"O", -2}.
    std::vector<std::pair<std::string, double>> ReaderDefaultCharges;
    bool ReaderDefaultOccupancy = false;  // a missing occupancy column reads as 1
    // States of the sites that neither the file nor ReaderDefaultCharges give are assigned from
    // bond valences (charge/oxidation_states.hpp), with the parameter lines of ReaderBVLines
    // (null: the built-in table).
    bool ReaderAutoOxidation = false;
    std::shared_ptr<const std::vector<std::string>> ReaderBVLines;

    // ----- where the oxidation states came from (written at every opening) -----
    // Per species row of the file, in file order.
    struct SiteOxidation {
        std::string label, element;
        double state = 0;
        std::string source;  // "file", "given" (ReaderDefaultCharges) or "assigned" (bond valences)
    };
    std::vector<SiteOxidation> OxidationStates;
    bool OxidationAssigned = false;  // at least one state was assigned

    // Records of side ca: 1 = cations (AC), 2 = anions (AA); Other(ca) is the opposite side.
    std::vector<TAtoms>& Side(int ca) { return ca == 1 ? AC : AA; }
    const std::vector<TAtoms>& Side(int ca) const { return ca == 1 ? AC : AA; }
    std::vector<TAtoms>& Other(int ca) { return ca == 1 ? AA : AC; }
    const std::vector<TAtoms>& Other(int ca) const { return ca == 1 ? AA : AC; }
    int Length(int ca) const { return ca == 1 ? AClength : AAlength; }
    int GenLength(int ca) const { return ca == 1 ? GACLength : GAALength; }
    int TotLength(int ca) const { return ca == 1 ? TotACLength : TotAALength; }
};

// Sets the settings to their program-start values (done when the main window is shown).
void SetDefaultSettings(Model& m);

// Clears the results of the previous distance search (ligand data of records 1..Tot*Length).
void InitializeRecords(Model& m);

// Clears the site data of the asymmetric-unit records of the current counts.
void AtomRecordClear(Model& m);

}  // namespace quarzel

// Command-line options of quarzel-cli: parsing, checks and the help text.
#include "cli/options.hpp"

#include <charconv>

#include "model/text_helpers.hpp"

namespace quarzel::cli {

namespace {

// Blanks are cut at both ends by the text helpers, so pieces of an option value such as "Si : O =
// 1.80" are read without their surrounding spaces.
std::string Trim(const std::string& s) { return ElimEndBlanks(ElimLeadBlanks(s)); }

// Splits at every comma and returns at least one part: "" gives {""}, "Si=4,,O=-2" gives {"Si=4",
// "", "O=-2"}, and a trailing comma gives a last empty part, so the callers meet empty entries and
// refuse them instead of skipping them.
std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(',', start);
        // When no comma is left, npos as the length takes the rest of the text; otherwise p -
        // start is the length of the part before the comma.
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

// "Si" or "Fe-Mg" -> "(Si)" / "(Fe-Mg)" with the symbols in the order the species keys use.
std::string SpeciesKey(const std::string& s) {
    std::string t = ElimPara(Trim(s));
    return "(" + OrderSymbols(t, '-') + ")";
}

}  // namespace

// The first ':' and the first '=' split the text. For "Fe-Mg:O=2.25" the colon is at 5 and the '='
// at 7, which gives cation "Fe-Mg", anion "O" and length "2.25". The length is kept as text and is
// not checked here; ParseArgs passes it to ValidateSettings after its loop. out is written only
// when every check has passed.
bool ParseBondType(const std::string& text, BondTypeOption& out) {
    std::size_t colon = text.find(':');
    std::size_t eq = text.find('=');
    // The ':' must come before the '=', so "Si=1.8:O" is refused.
    if (colon == std::string::npos || eq == std::string::npos || eq < colon) return false;
    std::string cat = Trim(text.substr(0, colon));
    std::string an = Trim(text.substr(colon + 1, eq - colon - 1));
    // A species that is empty after ElimPara, as in ":O=1.8", is refused.
    if (ElimPara(cat).empty() || ElimPara(an).empty()) return false;
    out.cation = SpeciesKey(cat);
    out.anion = SpeciesKey(an);
    out.length = Trim(text.substr(eq + 1));
    return true;
}

// Each comma part must be Element=charge. Pairs are appended to out, which is not cleared, so
// repeated --oxidation options add up. At the first bad part the message is set and false is
// returned, and the earlier pairs of the same text are already in out. An empty text is one empty
// part and gets the format message.
bool ParseOxidation(const std::string& text, std::vector<OxidationOption>& out, std::string& error) {
    for (const std::string& part : SplitCommas(text)) {
        std::size_t eq = part.find('=');
        // Without '=', substr(0, npos) keeps the whole part as the element, and the eq check below
        // refuses it.
        std::string el = Trim(part.substr(0, eq));
        std::string q = eq == std::string::npos ? "" : Trim(part.substr(eq + 1));
        // "2-" and "3+" are read like "-2" and "+3".
        if (!q.empty() && (q.back() == '-' || q.back() == '+') && q.size() > 1)
            q = std::string(1, q.back()) + q.substr(0, q.size() - 1);
        double v = 0;
        // The format is checked before the symbol, so a part that fails both checks gets the
        // format message.
        if (eq == std::string::npos || el.empty() || !ReadSettingNumber(q, v)) {
            error = "Invalid --oxidation entry '" + part + "': expected Element=charge, e.g. Si=4,O=-2";
            return false;
        }
        if (!ValidSymbol(el)) {
            error = el + " is not a valid chemical symbol.";
            return false;
        }
        out.push_back({el, v});
    }
    return true;
}

// "3/10" gives index 3 and count 10. Both halves must be whole decimal numbers with nothing left
// over, so " 3/10", "3/10x", "/10", "0/5" and "6/5" are refused. index and count are written only
// on success.
bool ParseShard(const std::string& text, int& index, int& count) {
    std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    auto whole = [](const std::string& t, int& v) {
        auto res = std::from_chars(t.data(), t.data() + t.size(), v);
        return !t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size();
    };
    int i = 0, n = 0;
    if (!whole(text.substr(0, slash), i) || !whole(text.substr(slash + 1), n) || n < 1 || i < 1 || i > n)
        return false;
    index = i;
    count = n;
    return true;
}

// One pass reads the arguments in order and returns at the first error. Options that store one
// value keep the last one given, while inputs, --files-from, --bond-type, --coordination and
// --oxidation add to lists. After the loop come the checks that depend on several options, each
// with its own message; --help and --version skip them.
ParseResult ParseArgs(const std::vector<std::string>& args) {
    ParseResult r;
    CliOptions& o = r.options;
    bool bondTypeModeSet = false;
    bool endLimitGiven = false;
    std::string endLimit;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasInlineValue = false;
        // -j4 is -j 4.
        if (a.size() > 2 && a.rfind("-j", 0) == 0 && a[2] >= '0' && a[2] <= '9') {
            value = a.substr(2);
            a = "-j";
            hasInlineValue = true;
        }
        // A long option's value may follow an '=', split at the first one: "--bond-type=Si:O=1.80"
        // gives the option "--bond-type" and the value "Si:O=1.80".
        if (a.rfind("--", 0) == 0) {
            std::size_t eq = a.find('=');
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                hasInlineValue = true;
            }
        }
        // Takes the inline value, else the next argument, and advances i so that argument is not
        // read again as an input. The next argument is taken even when it starts with '-', so
        // "--out -q" names a folder "-q".
        auto need = [&](std::string& dst) {
            if (hasInlineValue) {
                dst = value;
            } else if (i + 1 >= args.size()) {
                r.error = "Option " + a + " needs a value.";
                return false;
            } else {
                dst = args[++i];
            }
            return true;
        };
        // A file or folder name: an empty one (--out "") would silently mean "not given".
        auto needPath = [&](std::string& dst) {
            if (!need(dst)) return false;
            if (dst.empty()) {
                r.error = "Option " + a + " needs a file or folder name, not an empty text.";
                return false;
            }
            return true;
        };
        // A whole number from 1 to max.
        auto count = [&](std::uint64_t max, std::uint64_t& dst) {
            std::string v;
            if (!need(v)) return false;
            std::uint64_t n = 0;
            auto res = std::from_chars(v.data(), v.data() + v.size(), n);
            if (res.ec != std::errc() || res.ptr != v.data() + v.size() || n < 1 || n > max) {
                r.error = "Invalid " + a + " '" + v + "': give a whole number from 1 to " + std::to_string(max) + ".";
                return false;
            }
            dst = n;
            return true;
        };
        // A switch given an inline value, such as "--quiet=yes", is refused rather than having its
        // value ignored.
        auto flag = [&](bool& dst) {
            if (hasInlineValue) {
                r.error = "Option " + a + " takes no value.";
                return false;
            }
            dst = true;
            return true;
        };
        // ok turns false only when a helper lambda fails. Branches that check a value themselves
        // leave ok true and set r.error, and the test at the end of the loop body catches both.
        bool ok = true;
        if (a == "-h" || a == "--help") ok = flag(o.help);
        else if (a == "--version") ok = flag(o.version);
        else if (a == "--view") {
            std::string v;
            if ((ok = need(v))) {
                if (v == "anion") o.anionView = true;
                else if (v == "cation") o.anionView = false;
                else r.error = "Invalid --view '" + v + "': use cation or anion.";
            }
        }
        else if (a == "--detailed") ok = flag(o.detailed);
        else if (a == "--omit-zero-weight") ok = flag(o.omitZeroWeight);
        else if (a == "--geometry") ok = flag(o.geometry);
        else if (a == "--sites") ok = flag(o.sites);
        else if (a == "-q" || a == "--quiet") ok = flag(o.quiet);
        else if (a == "--csv") ok = needPath(o.csvFile);
        else if (a == "--json") ok = needPath(o.jsonFile);
        else if (a == "--save") ok = flag(o.save);
        else if (a == "--out") ok = needPath(o.outDir);
        else if (a == "--table") ok = needPath(o.tableFile);
        else if (a == "--shapes") ok = needPath(o.shapesFile);
        else if (a == "-j" || a == "--jobs") {
            std::string v;
            if ((ok = need(v))) {
                int n = 0;
                auto res = std::from_chars(v.data(), v.data() + v.size(), n);
                // These are the same checks as in the count helper, but into an int with the range
                // 1 to 1024, so "-j0" and "--jobs=2000" are refused.
                if (res.ec != std::errc() || res.ptr != v.data() + v.size() || n < 1 || n > 1024)
                    r.error = "Invalid --jobs '" + v + "': give a whole number from 1 to 1024.";
                else o.jobs = n;
            }
        }
        else if (a == "--progress") ok = flag(o.progress);
        else if (a == "--files-from") {
            std::string v;
            if ((ok = need(v))) {
                // Only an empty name is refused here; "-" is kept as given, and the message names
                // it as the way to read standard input.
                if (v.empty()) r.error = "Option --files-from needs a file name or - for standard input.";
                else o.filesFrom.push_back(v);
            }
        }
        else if (a == "--shard") {
            std::string v;
            // ParseShard writes shardIndex and shardCount only when the text is valid, so a
            // refused value leaves them untouched.
            if ((ok = need(v)) && !ParseShard(v, o.shardIndex, o.shardCount))
                r.error = "Invalid --shard '" + v + "': expected I/N with 1 <= I <= N, e.g. 3/10.";
        }
        else if (a == "--resume") ok = flag(o.resume);
        else if (a == "--timeout") {
            std::string v;
            double t = 0;
            if ((ok = need(v))) {
                // The value must be a number above 0 and at most 1e7 seconds.
                if (!ReadSettingNumber(v, t) || t <= 0 || t > 1e7)
                    r.error = "Invalid --timeout '" + v + "': give the seconds per file, a number above 0.";
                else o.timeout = t;
            }
        }
        else if (a == "--threshold-mode") {
            std::string v;
            if ((ok = need(v))) {
                // The modes are numbered 0 for global, 1 for bond-type and 2 for polyhedron; the
                // checks after the loop compare ThresOption with 1 and 2.
                if (v == "global") o.settings.ThresOption = 0;
                else if (v == "bond-type") o.settings.ThresOption = 1;
                else if (v == "polyhedron") o.settings.ThresOption = 2;
                else r.error = "Invalid --threshold-mode '" + v + "': use global, bond-type or polyhedron.";
                // Records that a mode was chosen explicitly. The checks after the loop then refuse
                // a --bond-type or --coordination that needs another mode, instead of replacing
                // the chosen one.
                bondTypeModeSet = true;
            }
        }
        else if (a == "--max-radius") ok = need(o.settings.MaxR);
        else if (a == "--hydrogen-radius") ok = need(o.settings.MaxH);
        else if (a == "--bond-type") {
            std::string v;
            if ((ok = need(v))) {
                // "Si:O=1.80,Fe-Mg:O=2.25" adds two rows. The first malformed part sets the
                // message and stops the rest.
                for (const std::string& part : SplitCommas(v)) {
                    BondTypeOption bt;
                    if (!ParseBondType(part, bt)) {
                        r.error = "Invalid --bond-type '" + part + "': expected Cation:Anion=length, e.g. Si:O=1.80";
                        break;
                    }
                    o.bondTypes.push_back(bt);
                }
            }
        }
        else if (a == "--coordination") {
            std::string v;
            if ((ok = need(v))) {
                for (const std::string& part : SplitCommas(v)) {
                    // The last '=' splits the label from the number: "Si1=4" gives label "Si1" and
                    // count 4. Without '=' the label is empty and the part is refused.
                    std::size_t eq = part.rfind('=');
                    CoordinationOption c;
                    c.label = Trim(part.substr(0, eq == std::string::npos ? 0 : eq));
                    std::string n = eq == std::string::npos ? "" : Trim(part.substr(eq + 1));
                    auto res = std::from_chars(n.data(), n.data() + n.size(), c.count);
                    // The number must be whole, fully consumed and from 1 to kMaxLigands.
                    if (c.label.empty() || n.empty() || res.ec != std::errc() || res.ptr != n.data() + n.size() ||
                        c.count < 1 || c.count > kMaxLigands) {
                        r.error = "Invalid --coordination '" + part + "': expected Label=N with N from 1 to 50, e.g. Si1=4";
                        break;
                    }
                    o.coordination.push_back(c);
                }
            }
        }
        else if (a == "--nearest-limit") ok = flag(o.settings.NearestLimit);
        else if (a == "--exclude-zero-weight") ok = flag(o.settings.ExZeroW);
        else if (a == "--single-step-weights") ok = flag(o.settings.NonIt);
        else if (a == "--chardi") ok = flag(o.settings.ChardiIT);
        else if (a == "--end-condition") {
            std::string v;
            if ((ok = need(v))) {
                // Both the names and their numbers 0, 1 and 2 are accepted, so "--end-condition 1"
                // means the same as "mapd".
                if (v == "max-delta" || v == "0") o.settings.EndItOption = 0;
                else if (v == "mapd" || v == "1") o.settings.EndItOption = 1;
                else if (v == "one-cycle" || v == "2") o.settings.EndItOption = 2;
                else r.error = "Invalid --end-condition '" + v + "': use max-delta, mapd or one-cycle.";
            }
        }
        else if (a == "--end-limit") {
            // The limit is held aside because the setting it fills depends on --end-condition,
            // which may come later on the command line; it is stored after the loop.
            ok = need(endLimit);
            endLimitGiven = true;
        }
        else if (a == "--min-dihedral") ok = need(o.settings.MinDih);
        else if (a == "--split-distance") ok = need(o.settings.MaxSDist);
        else if (a == "--bvparm") ok = needPath(o.bvparm);
        else if (a == "--oxidation") {
            std::string v;
            if ((ok = need(v))) {
                // "auto" among the entries: the other sites' states from bond valences.
                std::string given;
                // Each "auto" entry is taken out and the rest is joined again. "auto,O=-2" sets
                // oxidationAuto and leaves "O=-2" to parse, while "auto" alone leaves nothing and
                // skips ParseOxidation.
                for (const std::string& part : SplitCommas(v)) {
                    if (Trim(part) == "auto") o.oxidationAuto = true;
                    else given += (given.empty() ? "" : ",") + part;
                }
                // When nothing is left and no auto has been seen, the empty text is still parsed
                // so that it gets the format message. The return value is not needed, because a
                // failure leaves its message in r.error, which ends the loop.
                if (!given.empty() || !o.oxidationAuto) ParseOxidation(given, o.oxidation, r.error);
            }
        }
        else if (a == "--default-occupancy") ok = flag(o.defaultOccupancy);
        else if (a == "--max-file-size") ok = count(1u << 20, o.maxFileMb);
        else if (a == "--max-rows") {
            std::uint64_t n = 0;
            // The value is read as uint64 and cast to size_t only after the 1 to 1e9 check.
            if ((ok = count(1000000000, n))) o.maxRows = static_cast<std::size_t>(n);
        }
        else if (a == "--") {
            // Everything after "--" is an input, even names that start with '-'.
            for (++i; i < args.size(); ++i) o.inputs.push_back(args[i]);
        }
        else if (!a.empty() && a[0] == '-' && a != "-") r.error = "Unknown option " + a + " (see --help).";
        else o.inputs.push_back(args[i]);
        // The first error ends parsing, and later arguments are not read.
        if (!ok || !r.error.empty()) return r;
    }
    // --help and --version need no inputs and skip every check below.
    if (o.help || o.version) return r;
    // Bond types imply the bond-type mode unless another mode was chosen. "--bond-type Si:O=1.8"
    // alone sets ThresOption to 1, while "--threshold-mode global --bond-type Si:O=1.8" is
    // refused.
    if (!o.bondTypes.empty()) {
        if (bondTypeModeSet && o.settings.ThresOption != 1) {
            r.error = "--bond-type needs --threshold-mode bond-type.";
            return r;
        }
        o.settings.ThresOption = 1;
    }
    // The same holds for the polyhedron mode. With both --bond-type and --coordination and no
    // explicit mode, the bond types first set 1 and this then sets 2, so the run is in polyhedron
    // mode.
    if (!o.coordination.empty()) {
        if (bondTypeModeSet && o.settings.ThresOption != 2) {
            r.error = "--coordination needs --threshold-mode polyhedron.";
            return r;
        }
        o.settings.ThresOption = 2;
    }
    if (o.settings.ThresOption == 2 && (o.settings.NearestLimit || o.settings.ExZeroW)) {
        // Per-centre limits replace both (the manual coordination clears them).
        r.error = "--nearest-limit and --exclude-zero-weight do not apply to --threshold-mode polyhedron.";
        return r;
    }
    // The end limit goes to Threshold for max-delta (0) and to MAPDImprovement for mapd (1).
    // one-cycle (2) has no limit, so giving one is an error.
    if (endLimitGiven) {
        if (o.settings.EndItOption == 0) o.settings.Threshold = endLimit;
        else if (o.settings.EndItOption == 1) o.settings.MAPDImprovement = endLimit;
        else {
            r.error = "--end-limit has no meaning with --end-condition one-cycle.";
            return r;
        }
    }
    // The dialog's checks, in its order; the bond-type rows are checked as given here and the
    // lengths are applied to each file's own bond-type table.
    SettingsEntries check = o.settings;
    for (const auto& bt : o.bondTypes) check.BondTypes.push_back({bt.cation, bt.anion, bt.length});
    // An empty message means every setting passed.
    r.error = ValidateSettings(check);
    if (!r.error.empty()) return r;
    // Either a positional input or a --files-from list is enough here; whether the list names any
    // file is not checked at this point.
    if (o.inputs.empty() && o.filesFrom.empty()) {
        r.error = "No input file given (see --help).";
        return r;
    }
    // --save and --out both choose where the reports go, so only one is allowed.
    if (o.save && !o.outDir.empty()) {
        r.error = "Use either --save (reports beside each CIF) or --out DIR, not both.";
        return r;
    }
    if (o.resume && o.outDir.empty()) {
        r.error = "--resume needs --out DIR (the folder whose reports are checked).";
        return r;
    }
    // The suffix test ignores ASCII case, so "runs.CSV" and "runs.JSONL" are accepted.
    if (!o.tableFile.empty()) {
        std::string t = o.tableFile;
        bool csv = t.size() >= 4 && AsciiLower(t.substr(t.size() - 4)) == ".csv";
        bool jsonl = t.size() >= 6 && AsciiLower(t.substr(t.size() - 6)) == ".jsonl";
        if (!csv && !jsonl) {
            r.error = "--table FILE must end in .csv or .jsonl.";
            return r;
        }
    }
    return r;
}

// The defaults in brackets and the ranges in this text are literal, not read from CliOptions,
// SettingsEntries or the checks in ParseArgs, so a changed default or limit has to be changed here
// as well.
std::string HelpText() {
    return R"(Usage: quarzel-cli [OPTIONS] FILE_OR_FOLDER...

Reads every CIF file given (folders are searched recursively for *.cif), calculates the
coordination polyhedra, effective coordination, charge distribution and bond valences, and
prints the summary report of the cation-centred view on standard output.

Reports
  --view cation|anion      view of the calculation and its report (default: cation)
  --detailed               the detailed report instead of the summary
  --omit-zero-weight       leave zero-weight bonds out of the detailed report
  --geometry               also run the polyhedron geometry; its report replaces the
                           charge-distribution report on standard output
  --sites                  print the site table read from each file
  -q, --quiet              print no report on standard output
  --save                   write the reports next to each CIF file under their usual names
                           (NAME-CC-S.out, NAME-CC-D.out, NAME-AC-S.out, NAME-AC-D.out and
                           .pol for geometry), UTF-8 with byte-order mark and CR LF line ends
  --out DIR                write those report files into DIR instead
  --csv FILE               write the summary table as CSV (the geometry table with
                           --geometry); one input file only. Fields are separated by "," when
                           the locale's decimal separator is ".", else by ";"
  --json FILE              write every result of one structure as one JSON document
                           (see docs/json-schema.md); one input file only
  --table FILE             one row per input file (status or error message, formula, number
                           of sites, iterations, MAPD values, GII, charge error, bond-valence
                           source); FILE ending in .csv or .jsonl (JSON Lines)
  --shapes FILE            one CSV row per polyhedron of every input file: best reference
                           shape and continuous shape measure, the next shape, quadratic
                           elongation, bond-angle variance, Baur's distortion index, ECoN,
                           off-centring; also adds a "shape" object per polyhedron to --json

Calculation settings (defaults in brackets)
  --threshold-mode global|bond-type|polyhedron
                           coordination thresholds: one maximum radius, a maximum length per
                           bond type, or a limit per centre [global]
  --max-radius R           maximum coordination radius in angstrom, at most 5.0 [4.0]
  --hydrogen-radius R      coordination radius for hydrogen in angstrom [2.0]
  --bond-type CAT:AN=LEN   maximum bond length of a bond type, e.g. Si:O=1.80 or
                           Fe-Mg:O=2.25; repeat or separate by commas. Implies
                           --threshold-mode bond-type; the other bond types keep the longest
                           bond found within the maximum radius
  --coordination LABEL=N   coordination number chosen for a centre, e.g. Si1=4,O1=2: its
                           limit becomes the distance of its N-th nearest ligand found within
                           the maximum radius; the other centres keep all those ligands.
                           Repeat or separate by commas. Implies --threshold-mode polyhedron
  --nearest-limit          limit the coordination radius by the distance to the nearest
                           central atom
  --exclude-zero-weight    exclude ligands with zero-weight bonds from the polyhedra
  --single-step-weights    single-step bond weights instead of the iterated weighted
                           average distance
  --chardi                 charge distribution by the CHARDI2015 method
  --end-condition max-delta|mapd|one-cycle
                           end of the charge iteration for heteroligand structures: largest
                           change of delta Dj, MAPD improvement, or one cycle [mapd]
  --end-limit X            limit of that condition: largest delta Dj [0.005] or MAPD
                           improvement in percentage points [1.0]
  --min-dihedral DEG       minimum dihedral angle to merge adjacent faces, 150 to 180 [170]
  --split-distance R       maximum distance between atoms in split positions, 0.2 to 1.5 [0.8]
  --bvparm FILE            bond-valence parameter file; otherwise QUARZEL_BVPARM, then
                           bvsparm.cif in the current folder, beside the CIF file and beside
                           the program, then the built-in table. The source used is named
                           on standard error
  Numbers are written with "." as decimal point. Invalid values are refused with the same
  messages as the calculation settings dialog.

Incomplete files (off by default)
  --oxidation El=Q,...     charge of every site of element El whose file gives none,
                           e.g. --oxidation Si=4,O=-2,Ca=2
  --oxidation auto         assign the states that neither the file nor El=Q gives from bond
                           valence sums (may be combined: --oxidation auto,O=-2)
  --default-occupancy      take a missing occupancy column as 1

Limits (a larger file is refused with a message)
  --max-file-size MB       largest input file read, in megabytes [100]
  --max-rows N             most rows of a symmetry-operator or atom-site loop [100000]

Running
  -j, --jobs N             files calculated in parallel [number of cores, fewer when the
                           available memory is short]; the output is the same for every N
                           and comes in input order. A file that fails for want of memory
                           is tried again alone
  --progress               show progress on standard error even when it is no terminal
                           (shown by default on a terminal when there is more than one file)

Batch schedulers (job arrays, GNU parallel; see docs/command-line.md)
  --files-from LIST        read input paths from LIST, one per line (- for standard input);
                           empty lines are ignored
  --shard I/N              calculate only the I-th of N parts (1 <= I <= N) of the input files
                           sorted by path; the N parts together hold every file exactly once
  --resume                 skip files whose reports in --out DIR are complete (table status
                           "skipped"); files without complete reports are calculated
  --timeout SECONDS        stop a file after SECONDS and report it as failed; each file then
                           runs in a process of its own, so a crash fails only that file
  -h, --help               this text
  --version                the program version

Exit status: 0 when every file was read and calculated, 1 when some file failed (each failure
is named on standard error and in the --table file) or an output could not be written, 2 for
an invalid command line, 130 or 143 when stopped by SIGINT or SIGTERM (the files in progress
are finished and the --table file lists the others as not run).
)";
}

}  // namespace quarzel::cli

// Every result of one calculated structure as one JSON document (layout in docs/json-schema.md).
#include "report/json_export.hpp"

#include <algorithm>
#include <string>

#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

using J = nlohmann::ordered_json;

// Non-finite numbers have no JSON form; they are written as null.
J Num(double v) { return std::isfinite(v) ? J(v) : J(nullptr); }

// index is the position within AC or AA, so cation and anion sites can share an index; kind tells
// them apart.
J Site(const TAtoms& a, int index, bool cation, bool generated) {
    J s;
    s["kind"] = cation ? "cation" : "anion";
    s["index"] = index;
    s["label"] = a.Atomlabel;
    s["species"] = a.AtomSymbol;
    s["population"] = a.symbol;
    s["generated"] = generated;
    s["symmetry_operator"] = a.SymOp;
    s["x"] = Num(a.X);
    s["y"] = Num(a.Y);
    s["z"] = Num(a.Z);
    s["cartesian"] = J::array({Num(a.CX), Num(a.CY), Num(a.CZ)});
    s["occupancy"] = Num(a.occupancy);
    s["multiplicity"] = a.Multiplicity;
    s["charge"] = Num(a.effcharge);
    s["bv_key"] = a.RoString;
    return s;
}

J Ligands(const TAtoms& a) {
    J list = J::array();
    // The per-ligand arrays are read from 1 to Coor. BondIndex[k][1] is the ligand's record and
    // [2] the bond's position within that ligand.
    for (int k = 1; k <= a.Coor; ++k) {
        J l;
        l["label"] = a.BondingAtoms[k];
        l["species"] = a.BondSymbol[k];
        l["record"] = a.BondIndex[k][1];
        l["bond_in_ligand"] = a.BondIndex[k][2];
        l["symmetry_operator"] = a.BondSymOp[k];
        l["translation"] = a.BondSymTrans[k];
        l["fractional"] = J::array({Num(a.BondCoorX[k]), Num(a.BondCoorY[k]), Num(a.BondCoorZ[k])});
        l["cartesian"] = J::array({Num(a.BondCoorCX[k]), Num(a.BondCoorCY[k]), Num(a.BondCoorCZ[k])});
        l["distance"] = Num(a.Dist[k]);
        l["weight"] = Num(a.BW[k]);
        l["multiplicity"] = a.BondMult[k];
        l["ligand_charge"] = Num(a.BondCharge[k]);
        l["q_sent"] = Num(a.deltaqicat[k]);
        l["q_ligand_total"] = Num(a.deltaQrs[k]);
        l["q_returned"] = Num(a.deltaQx[k]);
        l["q_received"] = Num(a.deltaQa[k]);
        l["q_comparison"] = Num(a.deltaQj[k]);
        l["bv_key"] = a.BondBVS[k];
        l["bond_valence"] = Num(a.deltaBVS[k]);
        l["r0"] = Num(a.effRo[k]);
        l["b"] = Num(a.effB[k]);
        l["expected_distance"] = Num(a.ExpDist[k]);
        list.push_back(l);
    }
    return list;
}

J SubPolyhedra(const TAtoms& a) {
    J list = J::array();
    // One entry per subpolyhedron, read from 1 to HSPCount. Each entry carries its first ligand
    // position and ligand count, which refer to the ligand list above.
    for (int h = 1; h <= a.HSPCount; ++h) {
        J s;
        s["species"] = a.HSPsymb[h];
        s["first_ligand"] = a.HSPFirstIndex[h];
        s["ligands"] = a.HSPCoor[h];
        s["econ"] = Num(a.HSPECoN[h]);
        s["weighted_average_distance"] = Num(a.HSPWAverageDist[h]);
        s["min_distance"] = Num(a.HSPMinDist[h]);
        s["sum_q_sent"] = Num(a.HSPSumqij[h]);
        s["sum_q_returned"] = Num(a.HSPSumQx[h]);
        s["sum_q_comparison"] = Num(a.HSPSumQj[h]);
        s["delta_dj"] = Num(a.Diff[h]);
        list.push_back(s);
    }
    return list;
}

J SecondSphere(const TAtoms& a) {
    J list = J::array();
    for (int k = 1; k <= a.SecSphereCoor; ++k) {
        J s;
        s["label"] = a.SecSphereAtoms[k];
        s["distance"] = Num(a.SecSphereDist[k]);
        s["fractional"] = J::array({Num(a.SecSphereX[k]), Num(a.SecSphereY[k]), Num(a.SecSphereZ[k])});
        s["symmetry_operator"] = a.SecSphereSymOp[k];
        s["translation"] = a.SecSphereSymTrans[k];
        list.push_back(s);
    }
    return list;
}

J Geometry(const TAtoms& a) {
    J g;
    g["centroid"] = J::array({Num(a.Xo), Num(a.Yo), Num(a.Zo)});
    g["centroid_cartesian"] = J::array({Num(a.CXo), Num(a.CYo), Num(a.CZo)});
    g["centre_centroid_distance"] = Num(a.CentroidCA);
    g["centre_vector"] = J::array({Num(a.CenVector[1]), Num(a.CenVector[2]), Num(a.CenVector[3])});
    g["volume"] = Num(a.PolVolume);
    g["ideal_polyhedron"] = a.IdealPolyhedron;
    g["ideal_volume"] = Num(a.IdealPolVolume);
    g["volume_distortion"] = Num(a.IdealPolDistortion);
    g["sphere_radius"] = Num(a.SRadius);
    g["sphere_volume"] = Num(a.SVolume);
    g["linear_eccentricity"] = Num(a.LECC);
    g["volume_eccentricity"] = Num(a.SECC);
    g["linear_sphericity"] = Num(a.SPHL);
    g["volume_sphericity"] = Num(a.SPHV);
    g["centroid_distance_sd"] = Num(a.CenBondSD);
    J cd = J::array();
    for (int k = 1; k <= a.Coor; ++k) cd.push_back(Num(a.BondCenDist[k]));
    g["centroid_ligand_distances"] = cd;
    J faces = J::array();
    // Faces holds the report's lines: each face, then one blank line per extra triangle of a
    // face with more than three vertices. Every face is written, the blank lines are not.
    const int lines = std::max(a.FacesNo, a.DispFacesNo);
    // The loop runs to the larger of the two face counts, so neither count cuts the list short;
    // lines that ElimBlanks leaves empty are dropped.
    for (int k = 1; k <= lines; ++k)
        if (!ElimBlanks(a.Faces[k]).empty()) faces.push_back(a.Faces[k]);
    g["faces"] = faces;
    J tri = J::array();
    // Each triangle's fields are taken from the same index k, from 1 to VolFaces.
    for (int k = 1; k <= a.VolFaces; ++k) {
        J t;
        t["vertices"] = a.CPFaces[k];
        t["volume"] = Num(a.PartVolumes[k]);
        t["adjacent"] = a.AdjacentFaces[k];
        t["dihedral_angles"] = a.DAngles[k];
        tri.push_back(t);
    }
    g["triangles"] = tri;
    return g;
}

J Shape(const PolyhedronShape& p) {
    // An empty shape code becomes null rather than an empty string.
    auto code = [](const std::string& c) { return c.empty() ? J(nullptr) : J(c); };
    J s;
    s["best"] = code(p.best);
    s["best_measure"] = Num(p.bestMeasure);
    s["next"] = code(p.next);
    s["next_measure"] = Num(p.nextMeasure);
    J all = J::object();
    // Measures become an object keyed by code; if a code repeats, the later measure overwrites the
    // earlier value.
    for (const auto& x : p.measures) all[x.code] = Num(x.measure);
    s["measures"] = all;
    s["index_shape"] = code(p.distortionReference);
    s["quadratic_elongation"] = Num(p.quadraticElongation);
    s["angle_variance"] = Num(p.angleVariance);
    s["off_centring"] = Num(p.offCentring);
    s["distortion_baur"] = Num(p.bondLengthDistortion);
    return s;
}

// side 1 reads the cation records and side 2 the anion records; i is the record's position on that
// side.
J Centre(const Model& m, int side, int i, bool geometry, const std::vector<ShapeRow>* shapes) {
    const TAtoms& a = m.Side(side)[static_cast<std::size_t>(i)];
    J c;
    c["index"] = i;
    c["label"] = a.Atomlabel;
    c["species"] = a.AtomSymbol;
    c["charge"] = Num(a.effcharge);
    c["coordination_number"] = a.Coor;
    c["econ"] = Num(a.ECoN);
    c["effective_bonds"] = a.ECoor;
    c["edev"] = Num(a.EDEV);
    c["average_distance"] = Num(a.AvDist);
    c["average_distance_weighted_bonds"] = Num(a.AvDistSel);
    c["distance_sd"] = Num(a.BondSD);
    c["distance_variance"] = Num(a.Variance);
    c["distortion_baur"] = Num(a.PolDistortion);
    c["distortion_brown"] = Num(a.deltaR);
    c["nearest_limit"] = Num(a.Nearest);
    // QX and QA are negated, matching the sign used by the CSV and text tables.
    c["QX"] = Num(-a.QX);
    c["QA"] = Num(-a.QA);
    c["mapd_ligands"] = Num(a.MAPDLig);
    c["has_bvs"] = a.HasBVS;
    c["bvs"] = a.HasBVS ? Num(a.BVS) : J(nullptr);
    // Empty when a bond-valence sum exists; otherwise RoSearch is written.
    c["missing_bv_pair"] = a.HasBVS ? "" : a.RoSearch;
    c["subpolyhedra"] = SubPolyhedra(a);
    c["ligands"] = Ligands(a);
    c["second_sphere"] = SecondSphere(a);
    if (geometry) c["geometry"] = Geometry(a);
    // Every shape row is scanned; a row counts only when its cation flag matches the side and its
    // index matches i. A later match replaces an earlier one.
    if (shapes)
        for (const ShapeRow& r : *shapes)
            if (r.cation == (side == 1) && r.index == i) c["shape"] = Shape(r.shape);
    return c;
}

}  // namespace

nlohmann::ordered_json ShapeJson(const PolyhedronShape& p) { return Shape(p); }

std::string OxidationSourceText(const std::string& source) {
    // Only the source "given" is renamed; every other source string passes through unchanged.
    return source == "given" ? "--oxidation" : source;
}

nlohmann::ordered_json OxidationJson(const std::string& label, const std::string& element, double state,
                                     const std::string& source) {
    return J{{"label", label}, {"element", element}, {"state", Num(state)}, {"source", source}};
}

nlohmann::ordered_json StructureJson(const Model& m, bool geometry, const std::vector<ShapeRow>* shapes) {
    // ShowCations selects the view. That choice decides which MAPD values fill the results and
    // which side gets geometry.
    const int ca = m.ShowCations ? 1 : 2;
    J d;
    d["schema_version"] = kJsonSchemaVersion;
    d["program"] = "quarzel";
    d["title"] = m.Title;
    d["source"] = m.SourcePath;
    J cell;
    cell["a"] = Num(m.va);
    cell["b"] = Num(m.vb);
    cell["c"] = Num(m.vc);
    cell["alpha"] = Num(m.valpha);
    cell["beta"] = Num(m.vbeta);
    cell["gamma"] = Num(m.vgamma);
    d["cell"] = cell;
    d["space_group"] = m.spacegroup;
    d["symmetry_operators"] = m.SymOpArray;
    // The oxidation state of every site row of the file and where it came from.
    J ox = J::array();
    for (const Model::SiteOxidation& o : m.OxidationStates)
        ox.push_back(OxidationJson(o.label, o.element, o.state, OxidationSourceText(o.source)));
    d["oxidation_states"] = ox;

    J s;
    s["view"] = ca == 1 ? "cation" : "anion";
    // Any ThresOption other than 0 or 1 is reported as "polyhedron"; likewise any EndItOption
    // other than 0 or 1 becomes "one-cycle" below.
    s["threshold_mode"] = m.ThresOption == 0 ? "global" : m.ThresOption == 1 ? "bond-type" : "polyhedron";
    s["max_radius"] = Num(m.MaxR);
    s["hydrogen_radius"] = Num(m.MaxH);
    J bt = J::array();
    if (m.ThresOption == 1)
        for (int i = 1; i <= m.BondTypesNr && i <= kMaxBondTypes; ++i)
            bt.push_back(J{{"cation", m.MaxBondLengths[i][1]}, {"anion", m.MaxBondLengths[i][2]},
                           {"max_length", m.MaxBondLengths[i][3]}});
    s["bond_types"] = bt;
    s["nearest_limit"] = m.NearestLimit;
    s["exclude_zero_weight"] = m.ExZeroW;
    s["single_step_weights"] = m.NonIt;
    s["chardi2015"] = m.ChardiIT;
    s["end_condition"] = m.EndItOption == 0 ? "max-delta" : m.EndItOption == 1 ? "mapd" : "one-cycle";
    s["max_delta_dj"] = Num(m.Threshold);
    s["mapd_improvement"] = Num(m.MAPDImprovement);
    s["min_dihedral"] = Num(m.MinDih);
    s["split_distance"] = Num(m.MaxSDist);
    d["settings"] = s;

    J r;
    r["structure_formula"] = m.StructureFormula;
    r["charge_formula"] = m.ChargeFormula;
    r["bvs_formula"] = m.BVSFormula;
    r["iterations"] = m.iterations;
    r["max_delta_dj"] = Num(m.DiffMax);
    r["mapd_qx_cations"] = Num(ca == 1 ? m.DevQXCC : m.DevQXAC);
    r["mapd_qa_anions"] = Num(ca == 1 ? m.DevQACC : m.DevQAAC);
    r["bvs_available"] = !m.NoBVS;
    // Without bond-valence data all BVS-based values, including the three GII values, become null
    // instead of numbers.
    r["mapd_bvs_cations"] = m.NoBVS ? J(nullptr) : Num(m.devBVSC);
    r["mapd_bvs_anions"] = m.NoBVS ? J(nullptr) : Num(m.devBVSA);
    r["gii"] = m.NoBVS ? J(nullptr) : Num(m.GII);
    r["gii_cations"] = m.NoBVS ? J(nullptr) : Num(m.GIICat);
    r["gii_anions"] = m.NoBVS ? J(nullptr) : Num(m.GIIAn);
    r["distortion_baur_cations"] = Num(m.DevBaurC);
    r["distortion_baur_anions"] = Num(m.DevBaurA);
    r["distortion_brown_cations"] = Num(m.DevBrownC);
    r["distortion_brown_anions"] = Num(m.DevBrownA);
    r["formal_positive_charge"] = Num(m.StrPosCharge);
    r["formal_negative_charge"] = Num(m.StrNegCharge);
    r["distributed_positive_charge"] = Num(m.CDPosCharge);
    r["distributed_negative_charge"] = Num(m.CDNegCharge);
    r["charge_error_distributed"] = Num(m.CDEV);
    r["charge_error"] = Num(m.EV);
    r["bv_source"] = m.BVParmSource;
    r["hydrogen_limit_used"] = m.IsHydrogen;
    r["heteroligand_cations"] = m.HC;
    r["heteroligand_anions"] = m.HA;
    d["results"] = r;

    J sites = J::array();
    // The file's own sites occupy AC[1..AClength] and AA[1..AAlength]; symmetry-generated atoms
    // follow them in the same arrays.
    for (int i = 1; i <= m.AClength; ++i) sites.push_back(Site(m.AC[i], i, true, false));
    for (int i = 1; i <= m.AAlength; ++i) sites.push_back(Site(m.AA[i], i, false, false));
    d["sites"] = sites;
    J gen = J::array();
    // Generated atoms keep their array position as index, so their numbering continues after the
    // file sites, e.g. AClength 4 makes the first generated cation index 5.
    for (int i = m.AClength + 1; i <= m.AClength + m.GACLength; ++i)
        gen.push_back(Site(m.AC[i], i, true, true));
    for (int i = m.AAlength + 1; i <= m.AAlength + m.GAALength; ++i)
        gen.push_back(Site(m.AA[i], i, false, true));
    d["generated_atoms"] = gen;

    J cat = J::array(), an = J::array();
    // Every centre on both sides is written, but geometry only for the side of the current view.
    for (int i = 1; i <= m.AClength; ++i) cat.push_back(Centre(m, 1, i, geometry && ca == 1, shapes));
    for (int i = 1; i <= m.AAlength; ++i) an.push_back(Centre(m, 2, i, geometry && ca == 2, shapes));
    d["cation_polyhedra"] = cat;
    d["anion_polyhedra"] = an;
    return d;
}

std::string JsonText(const nlohmann::ordered_json& doc) {
    // Indentation of 2 with ensure_ascii off keeps non-ASCII labels as UTF-8; the replace handler
    // writes invalid UTF-8 bytes as U+FFFD instead of throwing. A final newline ends the text.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace quarzel

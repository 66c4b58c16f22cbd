// The --sites listing: cell, space group and the site table of a file as the main window shows them.
#include "cli/sites.hpp"

#include "input/site_table.hpp"

namespace quarzel::cli {

std::vector<std::string> SitesLines(const Model& m) {
    std::vector<std::string> lines;
    lines.push_back("Title: " + m.Title);
    lines.push_back("a = " + m.a + "  b = " + m.b + "  c = " + m.c);
    lines.push_back("alpha = " + m.alpha + "  beta = " + m.beta + "  gamma = " + m.gamma);
    lines.push_back("Space group: " + m.spacegroup);
    lines.push_back("");
    lines.push_back("Atoms");
    for (const std::string& line : ShownSiteTableLines(m)) lines.push_back(line);
    lines.push_back(kGeneratedAtomsNote);
    return lines;
}

}  // namespace quarzel::cli

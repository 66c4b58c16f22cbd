// The --sites listing: cell, space group and the site table of a file as the main window shows them.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel::cli {

// The lines of `--sites`: title, cell, space group, the shown site table and its note.
std::vector<std::string> SitesLines(const Model& m);

}  // namespace quarzel::cli

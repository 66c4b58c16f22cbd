// The command line's logic: argument parsing and the commands, kept apart from main() for tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel::cli {

// Runs the command line with the arguments after the program name; writes results to out and
// messages to err; returns the exit status (0 success, 1 failure, 2 usage error).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines of `--sites`: title, cell, space group, the shown site table and its note.
std::vector<std::string> SitesLines(const Model& m);

}  // namespace quarzel::cli

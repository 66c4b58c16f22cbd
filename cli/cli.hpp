// Entry points of the command line for callers inside the program and its tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/app.hpp"
#include "cli/sites.hpp"
#include "model/atoms.hpp"

namespace quarzel::cli {

// Runs the command line with the arguments after the program name, as RunCli does with "." as
// decimal separator and no terminal; returns the exit status (0 success, 1 failure, 2 usage).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quarzel::cli

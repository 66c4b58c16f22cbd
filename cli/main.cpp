// quarzel-cli: the command-line front end of the core library.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quarzel::cli::Run(args, std::cout, std::cerr);
}

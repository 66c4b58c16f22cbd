// quarzel-cli: the command-line front end of the core library (the program lives in cli/app.cpp).
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/app.hpp"

int main(int argc, char** argv) {
    // The locale's decimal separator only chooses the CSV field separator; numbers stay
    // locale-free, so LC_NUMERIC goes back to "C" at once.
    std::setlocale(LC_ALL, "");
    const std::lconv* lc = std::localeconv();
    std::string decimalSeparator = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    std::setlocale(LC_NUMERIC, "C");
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return quarzel::cli::RunCli(args, std::cout, std::cerr, decimalSeparator, isatty(STDERR_FILENO) == 1);
}

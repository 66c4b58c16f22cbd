// Helpers of the command-line tests: temporary folders, running the built program.
#include "cli_test_util.hpp"

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.hpp"

namespace quarzel::test {

TempDir::TempDir(const std::string& name) {
    // The process id in the name keeps test processes that run at the same time apart, and
    // removing a leftover folder of that name first means each TempDir starts empty.
    path_ = std::filesystem::temp_directory_path() /
            ("quarzel-cli-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    // Creates any subfolders named in name first, so write("in/rutile.cif", ...) also makes "in".
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

CommandResult RunCli(const std::string& args, const std::string& cwd) {
    static int counter = 0;
    // The counter together with the process id gives each call its own capture file names.
    auto base = std::filesystem::temp_directory_path() /
                ("quarzel-cli-run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::string outFile = base.string() + ".out", errFile = base.string() + ".err";
    // The working folder and the program path are wrapped in single quotes, but args is inserted
    // as given. Standard input comes from /dev/null, so the program never waits for typed input.
    std::string cmd = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + std::string("'") + QUARZEL_CLI_PATH +
                      "' " + args + " >'" + outFile + "' 2>'" + errFile + "' </dev/null";
    int raw = std::system(cmd.c_str());
    CommandResult r;
    // A run that did not end by a normal exit, for example one killed by a signal, gives status
    // -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return r;
}

}  // namespace quarzel::test

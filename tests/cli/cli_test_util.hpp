// Helpers of the command-line tests: temporary folders, running the built program.
#pragma once

#include <filesystem>
#include <string>

namespace quarzel::test {

// A fresh empty folder below the system's temporary folder, removed at destruction.
class TempDir {
public:
    explicit TempDir(const std::string& name);
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

struct CommandResult {
    int status = -1;
    std::string out, err;
};

// Runs the built quarzel-cli with the given argument text (already shell-quoted) in folder cwd.
CommandResult RunCli(const std::string& args, const std::string& cwd = "");

}  // namespace quarzel::test

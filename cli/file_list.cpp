// The list of input files of a run: files as given, folders searched recursively for *.cif.
#include "cli/file_list.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quarzel::cli {

namespace fs = std::filesystem;

namespace {

bool HasCifExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".cif";
}

}  // namespace

std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& inputs) {
    std::vector<InputFile> files;
    for (const std::string& in : inputs) {
        std::error_code ec;
        fs::file_status st = fs::status(in, ec);
        if (ec || !fs::exists(st)) {
            files.push_back({in, "No such file or folder."});
            continue;
        }
        if (!fs::is_directory(st)) {
            files.push_back({in, ""});
            continue;
        }
        std::vector<std::string> found;
        fs::recursive_directory_iterator it(in, fs::directory_options::skip_permission_denied, ec), end;
        if (ec) {
            files.push_back({in, "Cannot read the folder: " + ec.message() + "."});
            continue;
        }
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            std::error_code ec2;
            if (it->is_regular_file(ec2) && HasCifExtension(it->path())) found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        for (auto& f : found) files.push_back({f, ""});
    }
    return files;
}

}  // namespace quarzel::cli

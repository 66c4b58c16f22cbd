// The list of input files of a run: files as given, folders searched recursively for *.cif.
#include "cli/file_list.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "input/cif_reader.hpp"

namespace quarzel::cli {

namespace fs = std::filesystem;

namespace {

bool HasCifExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".cif";
}

bool IsParameterTableName(const fs::path& p) {
    std::string name = p.filename().string();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name == "bvsparm.cif";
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
            // A bond-valence parameter table kept among the structures is no structure.
            if (it->is_regular_file(ec2) && HasCifExtension(it->path()) && !IsParameterTableName(it->path()))
                found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        for (auto& f : found) files.push_back({f, ""});
    }
    // The same file twice would be calculated twice and written twice at the same moment.
    std::set<std::string> seen;
    std::vector<InputFile> unique;
    for (auto& f : files) {
        std::error_code ec;
        std::string key = f.error.empty() ? fs::weakly_canonical(f.path, ec).string() : f.path;
        if (ec) key = f.path;
        if (seen.insert(key).second) unique.push_back(std::move(f));
    }
    return unique;
}

void MarkNameClashes(std::vector<InputFile>& files, const std::string& outDir) {
    std::map<std::string, std::string> first;  // report path -> first file with it
    for (auto& f : files) {
        if (!f.error.empty()) continue;
        // Beside each file (--save): the reports of two files clash only within one folder.
        std::string folder = outDir;
        if (folder.empty()) {
            std::error_code ec;
            folder = fs::weakly_canonical(fs::path(f.path), ec).parent_path().string();
            if (ec) folder = fs::path(f.path).parent_path().string();
        }
        auto [it, inserted] = first.emplace((fs::path(folder) / CifTitle(f.path)).string(), f.path);
        if (!inserted)
            f.error = "Same name as " + it->second + "; its reports would replace those in " +
                      (outDir.empty() ? fs::path(f.path).parent_path().string() : outDir) + ".";
    }
}

}  // namespace quarzel::cli

// The list of input files of a run: files as given, folders searched recursively for *.cif.
#pragma once

#include <string>
#include <vector>

namespace quarzel::cli {

struct InputFile {
    std::string path;   // as given, or found in a given folder
    std::string error;  // "" when the path can be read as a file
};

// Expands the command-line inputs in order: a file stays as it is (whatever its extension), a
// folder gives every *.cif file below it (extension in any letter case) sorted by path, a path
// that does not exist gives an entry with an error message so that the run reports it.
// A file reached twice (same file through two arguments) is kept once, at its first place.
std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& inputs);

// With all reports going into one folder (outDir), or beside each file (outDir ""), two files of
// the same title would write the same report files: every file after the first of a title in
// one folder gets an error instead of its reports. A folder's bvsparm.cif (a parameter table) is
// not collected as a structure.
void MarkNameClashes(std::vector<InputFile>& files, const std::string& outDir);

}  // namespace quarzel::cli

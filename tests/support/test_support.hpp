// Shared helpers of the test binaries: paths of bundled examples and test data, file reading.
#pragma once

#include <string>

namespace quarzel::test {

std::string SourceDir();                        // the repository root
std::string ExamplePath(const std::string& name);   // examples/<name>
std::string DataPath(const std::string& name);      // tests/data/<name>
std::string ReadFile(const std::string& path);      // whole file, bytes as they are
// ../shared beside the repository, or "" when it is absent (optional tests skip then).
std::string SharedDir();

}  // namespace quarzel::test

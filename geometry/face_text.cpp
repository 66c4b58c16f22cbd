// Face strings and the sorted text lists of the face search (vertex numbers ordered as text: 10 before 2).
#include "geometry/face_text.hpp"

#include <algorithm>

namespace quarzel {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int CompareText(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

bool TextLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

void SortTextList(std::vector<std::string>& list, bool dropDuplicates) {
    std::stable_sort(list.begin(), list.end(), TextLess);
    if (dropDuplicates)
        list.erase(std::unique(list.begin(), list.end(),
                               [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }),
                   list.end());
}

std::string FaceString(std::initializer_list<int> vertices) {
    return FaceString(std::vector<int>(vertices));
}

std::string FaceString(const std::vector<int>& vertices) {
    std::vector<std::string> parts;
    for (int v : vertices) parts.push_back(std::to_string(v));
    std::sort(parts.begin(), parts.end(), TextLess);
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

}  // namespace quarzel

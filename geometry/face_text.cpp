// Face strings and the sorted text lists of the face search (vertex numbers ordered as text: 10 before 2).
#include "geometry/face_text.hpp"

#include <algorithm>
#include <charconv>

#include "model/text_helpers.hpp"

namespace quarzel {

bool TextLess(const std::string& a, const std::string& b) { return CaseInsensitiveLess(a, b); }

std::string FaceString(std::initializer_list<int> vertices) {
    return FaceString(std::vector<int>(vertices));
}

// Reads with std::from_chars, which skips no blanks: "3 12 5" gives {3, 12, 5}, while a second
// blank or any other character ends the list, so "3  5" gives {3} and "" gives none.
std::vector<int> FaceVertices(std::string_view face) {
    std::vector<int> v;
    const char* p = face.data();
    const char* const end = p + face.size();
    while (p < end) {
        int n = 0;
        const auto [next, ec] = std::from_chars(p, end, n);
        if (ec != std::errc()) break;
        v.push_back(n);
        if (next == end || *next != ' ') break;
        p = next + 1;
    }
    return v;
}

std::string FaceString(const std::vector<int>& vertices) {
    std::vector<std::string> parts;
    for (int v : vertices) parts.push_back(std::to_string(v));
    // Sorting the texts rather than the numbers gives the face search's order: {2, 10, 3} becomes
    // "10 2 3".
    std::sort(parts.begin(), parts.end(), TextLess);
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

}  // namespace quarzel

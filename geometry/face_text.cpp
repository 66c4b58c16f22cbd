// Face strings and the sorted text lists of the face search (vertex numbers ordered as text: 10 before 2).
#include "geometry/face_text.hpp"

#include <algorithm>

#include "model/text_helpers.hpp"

namespace quarzel {

bool TextLess(const std::string& a, const std::string& b) { return CaseInsensitiveLess(a, b); }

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

// Face strings and the sorted text lists of the face search (vertex numbers ordered as text: 10 before 2).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quarzel {

// The text order of the face search's sorted lists (CaseInsensitiveLess).
bool TextLess(const std::string& a, const std::string& b);

// The face string of the given vertex numbers: the numbers in text order, joined by single blanks.
std::string FaceString(std::initializer_list<int> vertices);
std::string FaceString(const std::vector<int>& vertices);

// The vertex numbers of a face string, in its order (the one reader of face strings). A text
// that is not a list of numbers separated by single blanks gives the numbers read before it.
std::vector<int> FaceVertices(std::string_view face);

}  // namespace quarzel

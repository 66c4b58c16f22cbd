// Reordering the per-ligand arrays of a centre: every field of a bond moves together.
#include "coordination/ligand_moves.hpp"

#include <utility>

namespace quarzel {

namespace {

template <class T>
void Permute(List1<T>& arr, const std::vector<int>& order) {
    std::vector<T> picked;
    picked.reserve(order.size());
    for (int p : order) picked.push_back(arr[p]);
    for (std::size_t k = 0; k < picked.size(); ++k) arr[static_cast<int>(k) + 1] = std::move(picked[k]);
}

}  // namespace

void PermuteLigands(TAtoms& r, const std::vector<int>& order) {
    ForEachBondField(r, [&order](auto& list) { Permute(list, order); });
}

}  // namespace quarzel

// Reordering the per-ligand arrays of a centre: every field of a bond moves together.
#include "coordination/ligand_moves.hpp"

#include <utility>

namespace quarzel {

namespace {

template <class T, int N>
void Permute(Arr1<T, N>& arr, const std::vector<int>& order) {
    std::vector<T> picked;
    picked.reserve(order.size());
    for (int p : order) picked.push_back(arr[p]);
    for (std::size_t k = 0; k < picked.size(); ++k) arr[static_cast<int>(k) + 1] = std::move(picked[k]);
}

}  // namespace

void PermuteLigands(TAtoms& r, const std::vector<int>& order) {
    Permute(r.Dist, order);
    Permute(r.BW, order);
    Permute(r.BondCharge, order);
    Permute(r.BondCoorX, order);
    Permute(r.BondCoorY, order);
    Permute(r.BondCoorZ, order);
    Permute(r.BondCoorCX, order);
    Permute(r.BondCoorCY, order);
    Permute(r.BondCoorCZ, order);
    Permute(r.BondIndex, order);
    Permute(r.BondMult, order);
    Permute(r.BondingAtoms, order);
    Permute(r.BondSymOp, order);
    Permute(r.BondSymTrans, order);
    Permute(r.BondBVS, order);
    Permute(r.BondSymbol, order);
}

}  // namespace quarzel

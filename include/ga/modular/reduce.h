#pragma once
// Coefficient-wise reduction of a multivector into centred residues.

#include <cstdint>

#include "ga/modular/residue.h"
#include "ga/multivector.h"

namespace Vek::GA {

// A copy of A (precision and every entry, whatever its id) with each
// coefficient replaced by its centred residue modulo m; entries that become 0
// stay stored until the caller prunes.
template <ModularScalar T, class Blade>
CDynamicMultivector<T, Blade> ReduceCoefficients(const CDynamicMultivector<T, Blade>& A, std::int64_t m) {
    CDynamicMultivector<T, Blade> r(A);
    for (auto& [id, c] : r.coefficients) c = T(CenteredResidue(c, m));
    return r;
}

}  // namespace Vek::GA

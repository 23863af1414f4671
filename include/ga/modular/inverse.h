#pragma once
// Multivector inverse modulo m: X with A X = 1 modulo m, found like the
// general inverse over the reduced operand with the modular solver steps.
// For m >= 2 it is found whenever it exists, that is whenever the product
// matrix over the reachable blades is invertible modulo m.

#include <cstdint>

#include "ga/errors.h"
#include "ga/matrix/blade_mask.h"
#include "ga/matrix/inverse.h"
#include "ga/modular/reduce.h"
#include "ga/modular/residue.h"
#include "ga/modular/solve.h"
#include "ga/multivector.h"

namespace Vek::GA {

// result receives X only on success; a non-invertible operand is a status.
template <ModularScalar T, class Blade>
EInverseStatus Inverse(CDynamicMultivector<T, Blade>& result, const CDynamicMultivector<T, Blade>& A, std::int64_t m) {
    // The zero test looks at the coefficients as stored, not reduced.
    bool nonzero = false;
    for (const auto& entry : A.coefficients)
        if (entry.second != T(0)) {
            nonzero = true;
            break;
        }
    if (!nonzero) return EInverseStatus::NotInvertible;

    return Wrapped(ErrorSites::Inverse, [&] {
        const CDynamicMultivector<T, Blade> W = ReduceCoefficients(A, m);

        const auto seed = CBladeMask<Blade>::FromMultivector(W, true);
        // A multiple of m is 0, which has no inverse unless 0 = 1 (modulo 1,
        // where the empty result is the inverse).
        if (seed.Size() == 0 && detail::UnsignedMagnitude(m) != 1) return EInverseStatus::NotInvertible;
        return detail::SolveForInverse(result, W, seed, m);
    });
}

}  // namespace Vek::GA

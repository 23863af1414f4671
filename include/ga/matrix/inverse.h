#pragma once
// General multivector inverse: X with A X = 1, found by solving the
// geometric-product matrix of A over the blades that products with A can
// reach.

#include <concepts>
#include <cstdint>

#include "ga/errors.h"
#include "ga/matrix/blade_mask.h"
#include "ga/matrix/matrix.h"
#include "ga/matrix/prediction.h"
#include "ga/matrix/product_matrix.h"
#include "ga/matrix/solve.h"
#include "ga/multivector.h"

namespace Vek::GA {

namespace detail {

// The steps both inverses share once W (the operand as the solver sees it)
// and its seed blades are known: the blade set products with W can reach, the
// product matrix over it, and A X = 1 solved on it. `modulus` is empty for
// the floating-point solver and holds m for the modular one.
template <class T, class Blade, class... Modulus>
EInverseStatus SolveForInverse(CDynamicMultivector<T, Blade>& result, const CDynamicMultivector<T, Blade>& W,
                               const CBladeMask<Blade>& seed, Modulus... modulus) {
    CDynamicMultivector<T, Blade> E;
    E.coefficients.emplace(0u, T(1));
    CBladeMask<Blade> S;
    EvalProductBladeMask_GP(S, W, seed, true, true);

    CMatrix<T> M, Y, sorted;
    CRowPermutation perm;
    EvalProductMatrix_GP(M, W, S, S, S, true, EInvolution::Identity, EInvolution::Identity);
    ToMatrix(Y, E, S);

    switch (GaussElimination(perm, M, Y, modulus...)) {
        case ESolveStatus::Ok: break;
        case ESolveStatus::PivotNotInvertible: return EInverseStatus::PivotNotInvertible;
        default: return EInverseStatus::NotInvertible;
    }
    if (TriangularBackSub(perm, M, Y, modulus...) != ESolveStatus::Ok) return EInverseStatus::PivotNotInvertible;

    SortRows(sorted, perm, Y);
    ToMultivector(result, sorted, S);
    return EInverseStatus::Ok;
}

}  // namespace detail

// result receives X only on success; a non-invertible operand is a status.
template <std::floating_point T, class Blade>
EInverseStatus Inverse(CDynamicMultivector<T, Blade>& result, const CDynamicMultivector<T, Blade>& A) {
    bool significant = false;
    for (const auto& entry : A.coefficients)
        if (!A.IsZero(entry.second)) {
            significant = true;
            break;
        }
    if (!significant) return EInverseStatus::NotInvertible;

    return Wrapped(ErrorSites::Inverse, [&] {
        const CDynamicMultivector<T, Blade> W(A);
        // Near-zero entries stay out of the seed but still join the blade set
        // through the completion, which runs over every stored id of W.
        return detail::SolveForInverse(result, W, CBladeMask<Blade>::FromMultivector(W, true));
    });
}

}  // namespace Vek::GA

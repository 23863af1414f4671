#pragma once
// The multivector equation A X = Y modulo m, with X on a chosen blade set and
// Y compared on another: one geometric-product matrix of A, solved by the
// modular steps.

#include <cstdint>

#include "ga/matrix/blade_mask.h"
#include "ga/matrix/matrix.h"
#include "ga/matrix/product_matrix.h"
#include "ga/matrix/solve.h"
#include "ga/modular/residue.h"
#include "ga/modular/solve.h"
#include "ga/multivector.h"

namespace Vek::GA {

// Which step refused the system.
enum class ESolveModStatus : int { Ok = 0, NoUniqueSolution = 1, BackSubstitutionFailed = 2 };

// X receives the solution over colMask on success. A and Y are used as
// stored, not reduced. A square system (as many ids in rowMask as in colMask)
// is solved whenever its matrix is invertible modulo m >= 2; others keep
// pivoting by magnitude. Errors of the steps (mismatched extents, more
// distinct columns than rows, a solution with more rows than colMask has ids)
// pass with their own texts.
template <ModularScalar T, class Blade>
ESolveModStatus SolveMod(CDynamicMultivector<T, Blade>& X, const CDynamicMultivector<T, Blade>& A,
                         const CDynamicMultivector<T, Blade>& Y, const CBladeMask<Blade>& colMask,
                         const CBladeMask<Blade>& rowMask, std::int64_t m) {
    // 128-bit copies: a product-matrix entry may be the negation of -2^63.
    CDynamicMultivector<WideInt, Blade> wideA;
    for (const auto& [id, c] : A.coefficients) wideA.coefficients.emplace(id, WideInt(c));
    CDynamicMultivector<WideInt, Blade> wideY;
    for (const auto& [id, c] : Y.coefficients) wideY.coefficients.emplace(id, WideInt(c));

    CMatrix<WideInt> M;
    EvalProductMatrix_GP(M, wideA, colMask, rowMask, true, EInvolution::Identity, EInvolution::Identity);
    CMatrix<WideInt> R;
    ToMatrix(R, wideY, rowMask);

    CRowPermutation perm;
    if (GaussElimination(perm, M, R, m) != ESolveStatus::Ok) return ESolveModStatus::NoUniqueSolution;
    if (TriangularBackSub(perm, M, R, m) != ESolveStatus::Ok) return ESolveModStatus::BackSubstitutionFailed;

    CMatrix<WideInt> sorted;
    SortRows(sorted, perm, R);
    // Every value left is a residue (or an exact 0 on a spare row) and fits.
    CMatrix<T> narrow;
    narrow.Resize(sorted.Rows(), sorted.Cols());
    for (std::uint64_t i = 0; i < sorted.Rows(); ++i)
        for (std::uint64_t t = 0; t < sorted.Cols(); ++t) narrow.At(i, t) = T(sorted.At(i, t));
    ToMultivector(X, narrow, colMask);
    return ESolveModStatus::Ok;
}

}  // namespace Vek::GA

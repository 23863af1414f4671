#pragma once
// Solver steps modulo m: Gaussian elimination with pivoting by magnitude and
// back substitution, both reducing every value they compute into a centred
// residue. Same calling order, status codes and error texts as the
// floating-point steps; SortRows is shared.
//
// Entries may be unreduced; every product and difference runs in 128 bits, so
// each result is the exact residue. Matrices hold 64-bit values, or 128-bit
// ones where an entry can be the exact negation of -2^63.

#include <concepts>
#include <cstdint>
#include <utility>

#include "ga/matrix/matrix.h"
#include "ga/matrix/solve.h"
#include "ga/modular/residue.h"

namespace Vek::GA {

template <class T>
concept ModularElement = ModularScalar<T> || std::same_as<T, WideInt>;

template <ModularElement T>
ESolveStatus GaussElimination(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    if (!detail::StartElimination(perm, A, Y)) return ESolveStatus::Ok;
    const std::uint64_t rows = A.Rows();
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();
    const std::uint64_t M = detail::UnsignedMagnitude(m);

    const std::uint64_t steps = rows < cols ? rows : cols;
    for (std::uint64_t j = 0; j < steps; ++j) {
        // By magnitude of the stored value alone, not by invertibility; the
        // first maximum wins.
        WideUInt best = 0;
        std::uint64_t bestPos = j;
        for (std::uint64_t k = j; k < rows; ++k) {
            const WideUInt candidate = detail::UnsignedMagnitude(WideInt(A.At(perm[k], j)));
            if (candidate > best) {
                best = candidate;
                bestPos = k;
            }
        }
        if (best == 0) return ESolveStatus::Singular;
        if (bestPos != j) std::swap(perm[j], perm[bestPos]);

        const std::uint64_t p = perm[j];
        // A last pivot has no row below it; back substitution tests it.
        if (j + 1 == rows) continue;
        const std::int64_t inverse = ModInverse(detail::CenteredResidueOf(WideInt(A.At(p, j)), M), m);
        if (inverse == 0) return ESolveStatus::PivotNotInvertible;
        for (std::uint64_t k = j + 1; k < rows; ++k) {
            const std::uint64_t r = perm[k];
            const WideInt f = detail::CenteredResidueOf(WideInt(inverse) * WideInt(A.At(r, j)), M);
            for (std::uint64_t c = j + 1; c < cols; ++c)
                A.At(r, c) = T(detail::ResidueOfMulSub(A.At(r, c), A.At(p, c), f, M));
            for (std::uint64_t t = 0; t < n; ++t) Y.At(r, t) = T(detail::ResidueOfMulSub(Y.At(r, t), Y.At(p, t), f, M));
            A.At(r, j) = T(0);
        }
    }

    // Rows left without a pivot must have a zero right-hand side.
    for (std::uint64_t i = cols; i < rows; ++i)
        for (std::uint64_t t = 0; t < n; ++t)
            if (Y.At(perm[i], t) != T(0)) return ESolveStatus::Inconsistent;
    return ESolveStatus::Ok;
}

template <ModularElement T>
ESolveStatus TriangularBackSub(const CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    if (!detail::StartBackSub(perm, A, Y)) return ESolveStatus::Ok;
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();
    const std::uint64_t M = detail::UnsignedMagnitude(m);

    for (std::uint64_t k = cols; k-- > 0;) {
        const std::uint64_t p = perm[k];
        const std::int64_t inverse = ModInverse(detail::CenteredResidueOf(WideInt(A.At(p, k)), M), m);
        if (inverse == 0) return ESolveStatus::PivotNotInvertible;
        for (std::uint64_t t = 0; t < n; ++t)
            Y.At(p, t) = T(detail::CenteredResidueOf(WideInt(Y.At(p, t)) * WideInt(inverse), M));
        for (std::uint64_t i = k; i-- > 0;) {
            const std::uint64_t r = perm[i];
            for (std::uint64_t t = 0; t < n; ++t)
                Y.At(r, t) = T(detail::ResidueOfMulSub(Y.At(r, t), Y.At(p, t), A.At(r, k), M));
        }
    }
    return ESolveStatus::Ok;
}

}  // namespace Vek::GA

#pragma once
// Solver steps modulo m: Gaussian elimination and back substitution, both
// reducing every value they compute into a centred residue. Same calling
// order, status codes and error texts as the floating-point steps; SortRows
// is shared.
//
// A square system modulo m >= 2 is eliminated with pivots invertible modulo
// m, so it is solved exactly when its determinant is coprime to m. Other
// systems (not square, or modulo 0 or 1) keep pivoting by magnitude.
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

namespace detail {

template <ModularElement T>
std::int64_t ResidueAt(const CMatrix<T>& A, std::uint64_t r, std::uint64_t c, std::uint64_t M) {
    return CenteredResidueOf(WideInt(A.At(r, c)), M);
}

// Clears column j below position j with the pivot row perm[j], whose entry
// there has the inverse `inverse` modulo M.
template <ModularElement T>
void EliminateBelow(const CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::uint64_t j, std::int64_t inverse,
                    std::uint64_t M) {
    const std::uint64_t p = perm[j];
    for (std::uint64_t k = j + 1; k < A.Rows(); ++k) {
        const std::uint64_t r = perm[k];
        const WideInt f = CenteredResidueOf(WideInt(inverse) * WideInt(A.At(r, j)), M);
        for (std::uint64_t c = j + 1; c < A.Cols(); ++c) A.At(r, c) = T(ResidueOfMulSub(A.At(r, c), A.At(p, c), f, M));
        for (std::uint64_t t = 0; t < Y.Cols(); ++t) Y.At(r, t) = T(ResidueOfMulSub(Y.At(r, t), Y.At(p, t), f, M));
        A.At(r, j) = T(0);
    }
}

// s a + t b = g = gcd(a, b) > 0 for a, b not both 0.
struct Bezout {
    WideInt g, s, t;
};

inline Bezout ExtendedGcd(WideInt a, WideInt b) {
    WideInt r0 = a, r1 = b, s0 = 1, s1 = 0, t0 = 0, t1 = 1;
    while (r1 != 0) {
        const WideInt q = r0 / r1;
        r0 = std::exchange(r1, r0 - q * r1);
        s0 = std::exchange(s1, s0 - q * s1);
        t0 = std::exchange(t1, t0 - q * t1);
    }
    if (r0 < 0) return {-r0, -s0, -t0};
    return {r0, s0, t0};
}

// Replaces rows p and r by (s p + t r) and (-b/g p + a/g r), a and b their
// entries in column j: a unimodular step (determinant 1) that leaves g, the
// greatest common divisor of a and b, in row p and 0 in row r.
template <ModularElement T>
void CombineRows(CMatrix<T>& A, CMatrix<T>& Y, std::uint64_t p, std::uint64_t r, std::uint64_t j, std::uint64_t M) {
    const WideInt a = ResidueAt(A, p, j, M), b = ResidueAt(A, r, j, M);
    const Bezout e = ExtendedGcd(a, b);
    const WideInt u = -b / e.g, v = a / e.g;
    auto mix = [&](CMatrix<T>& Z, std::uint64_t c) {
        const WideInt x = ResidueAt(Z, p, c, M), y = ResidueAt(Z, r, c, M);
        Z.At(p, c) = T(CenteredResidueOf(e.s * x + e.t * y, M));
        Z.At(r, c) = T(CenteredResidueOf(u * x + v * y, M));
    };
    for (std::uint64_t c = j + 1; c < A.Cols(); ++c) mix(A, c);
    for (std::uint64_t t = 0; t < Y.Cols(); ++t) mix(Y, t);
    A.At(p, j) = T(CenteredResidueOf(e.g, M));
    A.At(r, j) = T(0);
}

// Square systems modulo m >= 2. Each column takes the first entry invertible
// modulo m; when none is, rows are combined into the pivot row until its
// entry is, which works exactly when the column's entries together with m
// have no common factor. Otherwise the determinant shares that factor with m.
template <ModularElement T>
ESolveStatus EliminateWithUnits(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    const std::uint64_t n = A.Rows();
    const std::uint64_t M = std::uint64_t(m);
    for (std::uint64_t j = 0; j < n; ++j) {
        // A column of stored zeros has no candidate at all.
        bool candidate = false;
        for (std::uint64_t k = j; k < n && !candidate; ++k) candidate = A.At(perm[k], j) != T(0);
        if (!candidate) return ESolveStatus::Singular;
        // The last pivot has no row below it; back substitution tests it.
        if (j + 1 == n) break;

        std::int64_t inverse = 0;
        for (std::uint64_t k = j; k < n; ++k) {
            inverse = ModInverse(ResidueAt(A, perm[k], j, M), m);
            if (inverse != 0) {
                std::swap(perm[j], perm[k]);
                break;
            }
        }
        for (std::uint64_t k = j + 1; k < n && inverse == 0; ++k) {
            if (ResidueAt(A, perm[k], j, M) == 0) continue;
            CombineRows(A, Y, perm[j], perm[k], j, M);
            inverse = ModInverse(ResidueAt(A, perm[j], j, M), m);
        }
        if (inverse == 0) return ESolveStatus::PivotNotInvertible;
        EliminateBelow(perm, A, Y, j, inverse, M);
    }
    return ESolveStatus::Ok;
}

// Every other system: the pivot is the largest stored magnitude (the first
// maximum wins) whether or not it is invertible.
template <ModularElement T>
ESolveStatus EliminateByMagnitude(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    const std::uint64_t rows = A.Rows();
    const std::uint64_t cols = A.Cols();
    const std::uint64_t M = UnsignedMagnitude(m);

    const std::uint64_t steps = rows < cols ? rows : cols;
    for (std::uint64_t j = 0; j < steps; ++j) {
        WideUInt best = 0;
        std::uint64_t bestPos = j;
        for (std::uint64_t k = j; k < rows; ++k) {
            const WideUInt candidate = UnsignedMagnitude(WideInt(A.At(perm[k], j)));
            if (candidate > best) {
                best = candidate;
                bestPos = k;
            }
        }
        if (best == 0) return ESolveStatus::Singular;
        if (bestPos != j) std::swap(perm[j], perm[bestPos]);

        // A last pivot has no row below it; back substitution tests it.
        if (j + 1 == rows) continue;
        const std::int64_t inverse = ModInverse(ResidueAt(A, perm[j], j, M), m);
        if (inverse == 0) return ESolveStatus::PivotNotInvertible;
        EliminateBelow(perm, A, Y, j, inverse, M);
    }

    // Rows left without a pivot must have a zero right-hand side.
    for (std::uint64_t i = cols; i < rows; ++i)
        for (std::uint64_t t = 0; t < Y.Cols(); ++t)
            if (Y.At(perm[i], t) != T(0)) return ESolveStatus::Inconsistent;
    return ESolveStatus::Ok;
}

}  // namespace detail

template <ModularElement T>
ESolveStatus GaussElimination(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    if (!detail::StartElimination(perm, A, Y)) return ESolveStatus::Ok;
    if (A.Rows() == A.Cols() && m >= 2) return detail::EliminateWithUnits(perm, A, Y, m);
    return detail::EliminateByMagnitude(perm, A, Y, m);
}

template <ModularElement T>
ESolveStatus TriangularBackSub(const CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    if (!detail::StartBackSub(perm, A, Y)) return ESolveStatus::Ok;
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();
    const std::uint64_t M = detail::UnsignedMagnitude(m);

    for (std::uint64_t k = cols; k-- > 0;) {
        const std::uint64_t p = perm[k];
        const std::int64_t inverse = ModInverse(detail::ResidueAt(A, p, k, M), m);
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

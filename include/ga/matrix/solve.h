#pragma once
// Linear solver steps: Gaussian elimination with partial pivoting through a
// row permutation, back substitution on the triangular system, and sorting the
// solution rows into column order. Rows never move in storage; only the
// permutation changes. Callers run GaussElimination, then (on Ok)
// TriangularBackSub, then (on Ok) SortRows.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "ga/errors.h"
#include "ga/matrix/matrix.h"

namespace Vek::GA {

enum class ESolveStatus : int { Ok = 0, Singular = 1, Inconsistent = 2, PivotNotInvertible = 4 };

enum class EInverseStatus : int { Ok = 0, NotInvertible = 1, PivotNotInvertible = 3 };

// Entry i names the storage row that plays row i of the triangular system.
using CRowPermutation = std::vector<std::uint64_t>;

namespace detail {

// The solvers work on plain row-major storage.
template <class T>
void NormaliseView(CMatrix<T>& M) {
    if (M.axisOrder.first == 1) M.TransposeStorage();
}

// A permutation handed in from outside must name each row of the system once
// in range; one that does not fit would index past the storage.
inline void RequirePermutation(const CRowPermutation& perm, std::uint64_t rows) {
    bool fits = perm.size() == rows;
    for (std::uint64_t p : perm) fits = fits && p < rows;
    if (!fits) throw std::invalid_argument("Row permutation does not fit the matrix");
}

// The start that both eliminations (here and modulo m) share: row-major
// views, the row check and the identity permutation. False when there are no
// rows, so nothing is left to do.
template <class T>
bool StartElimination(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y) {
    NormaliseView(A);
    NormaliseView(Y);
    const std::uint64_t rows = A.Rows();
    if (rows != Y.Rows()) Fail(ErrorSites::GaussRows);
    if (rows == 0) {
        perm.clear();
        return false;
    }
    perm.resize(rows);
    std::iota(perm.begin(), perm.end(), std::uint64_t(0));
    return true;
}

// The same for both back substitutions: the shape and permutation checks.
// False when A is empty.
template <class T>
bool StartBackSub(const CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y) {
    NormaliseView(A);
    NormaliseView(Y);
    if (A.count == 0) return false;
    const std::uint64_t rows = A.Rows();
    if (A.Cols() > rows) Fail(ErrorSites::BackSubColumns);
    RequirePermutation(perm, rows);
    // Y is read at the permuted rows of A; with no columns it is not read at all.
    if (Y.Cols() != 0 && Y.Rows() < rows) throw std::invalid_argument("Right-hand side has fewer rows than the matrix");
    return true;
}

// row[c] = row[c] - pivot[c] * f for c in [from, to): one product and one
// difference per element, in any element order (they are independent).
template <class T>
void SubtractScaledRow(T* __restrict row, const T* __restrict pivot, T f, std::uint64_t from, std::uint64_t to) {
    // A single column (the usual right-hand side) skips the vector loop's set-up.
    if (to - from == 1) {
        const T product = pivot[from] * f;
        row[from] = row[from] - product;
        return;
    }
    for (std::uint64_t c = from; c < to; ++c) {
        const T product = pivot[c] * f;
        row[c] = row[c] - product;
    }
}

}  // namespace detail

template <std::floating_point T>
ESolveStatus GaussElimination(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y) {
    if (!detail::StartElimination(perm, A, Y)) return ESolveStatus::Ok;
    const std::uint64_t rows = A.Rows();
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();

    // After NormaliseView both are row-major: element (r, c) at r * width + c.
    T* const a = A.data.data();
    T* const y = Y.data.data();
    const std::uint64_t steps = rows < cols ? rows : cols;
    // The pivot search of column j runs over the rows below the previous
    // pivot in permutation order; for j > 0 it runs while those rows are
    // updated, as soon as each one's element of column j is final.
    // Strictly greater replaces: the first maximum wins, NaN is never chosen.
    T best = T(0);
    std::uint64_t bestPos = 0;
    for (std::uint64_t k = 0; k < rows; ++k) {
        const T candidate = std::fabs(a[perm[k] * cols]);
        if (candidate > best) {
            best = candidate;
            bestPos = k;
        }
    }
    for (std::uint64_t j = 0; j < steps; ++j) {
        if (best == T(0)) return ESolveStatus::Singular;
        if (bestPos != j) std::swap(perm[j], perm[bestPos]);

        // Rows of the permutation are distinct, so a row never overlaps the pivot row.
        const T* __restrict const pivotRow = a + perm[j] * cols;
        const T* __restrict const pivotRhs = y + perm[j] * n;
        const T reciprocal = T(1) / pivotRow[j];
        const bool searchNext = j + 1 < steps;
        best = T(0);
        bestPos = j + 1;
        for (std::uint64_t k = j + 1; k < rows; ++k) {
            T* __restrict const row = a + perm[k] * cols;
            T* __restrict const rhs = y + perm[k] * n;
            const T f = reciprocal * row[j];
            // From an even column, so pairs line up: that may take in column j
            // itself, which is set to 0 right after.
            detail::SubtractScaledRow(row, pivotRow, f, (j + 1) & ~std::uint64_t(1), cols);
            detail::SubtractScaledRow(rhs, pivotRhs, f, 0, n);
            row[j] = T(0);
            if (searchNext) {
                const T candidate = std::fabs(row[j + 1]);
                if (candidate > best) {
                    best = candidate;
                    bestPos = k;
                }
            }
        }
    }

    // Rows left without a pivot must have a zero right-hand side.
    for (std::uint64_t i = cols; i < rows; ++i)
        for (std::uint64_t t = 0; t < n; ++t)
            if (y[perm[i] * n + t] != T(0)) return ESolveStatus::Inconsistent;
    return ESolveStatus::Ok;
}

template <std::floating_point T>
ESolveStatus TriangularBackSub(const CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y) {
    if (!detail::StartBackSub(perm, A, Y)) return ESolveStatus::Ok;
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();

    // Row-major after NormaliseView; Y's rows are n wide.
    const T* const a = A.data.data();
    T* const y = Y.data.data();
    for (std::uint64_t k = cols; k-- > 0;) {
        const std::uint64_t p = perm[k];
        const T pivot = a[p * cols + k];
        if (pivot == T(0)) return ESolveStatus::PivotNotInvertible;
        const T reciprocal = T(1) / pivot;
        T* const pivotRhs = y + p * n;
        for (std::uint64_t t = 0; t < n; ++t) pivotRhs[t] = pivotRhs[t] * reciprocal;
        for (std::uint64_t i = k; i-- > 0;) {
            const std::uint64_t r = perm[i];
            detail::SubtractScaledRow(y + r * n, pivotRhs, a[r * cols + k], 0, n);
        }
    }
    return ESolveStatus::Ok;
}

// Row i of result becomes row perm[i] of Y. Shared by every scalar type.
template <class T>
void SortRows(CMatrix<T>& result, const CRowPermutation& perm, CMatrix<T>& Y) {
    detail::NormaliseView(Y);
    const std::uint64_t r = Y.Rows();
    const std::uint64_t c = Y.Cols();
    if (perm.size() != r) Fail(ErrorSites::SortRowsSize);
    detail::RequirePermutation(perm, r);
    result.Resize(r, c);
    for (std::uint64_t i = 0; i < r; ++i)
        for (std::uint64_t t = 0; t < c; ++t) result.At(i, t) = Y.At(perm[i], t);
}

}  // namespace Vek::GA

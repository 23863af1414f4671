#pragma once
// Product matrices: for a fixed multivector A, the matrix M with
// M vec(X) = vec_row(A o X) (or X o A) over chosen column and row blade sets,
// with an optional involution on A and on X. Single, masked and stacked forms
// for the geometric, inner and outer products, and the diagonal matrices of
// the reverse and the conjugate.

#include <array>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

#include "ga/detail/pair_tables.h"
#include "ga/errors.h"
#include "ga/matrix/blade_mask.h"
#include "ga/matrix/matrix.h"
#include "ga/multivector.h"
#include "ga/product_rules.h"
#include "ga/scalar_arith.h"

namespace Vek::GA {

namespace detail {

// Storage offset of element (i, j) of a sized matrix's view.
template <class T>
class CViewOffsets {
public:
    explicit CViewOffsets(const CMatrix<T>& M) {
        if (M.count == 0) return;
        const bool transposed = M.axisOrder.first == 1;
        rowStep_ = transposed ? 1 : M.dims[1];
        colStep_ = transposed ? M.dims[1] : 1;
    }
    std::uint64_t Offset(std::uint64_t i, std::uint64_t j) const { return i * rowStep_ + j * colStep_; }

private:
    std::uint64_t rowStep_ = 0, colStep_ = 0;
};

// The blades of a column mask with their column, involution sign and storage
// offset, and the storage offset of each row blade, so the inner loop of a
// builder neither scans a mask nor multiplies.
template <class T, class Blade>
struct CPlacement {
    static constexpr std::uint64_t kNoRow = ~std::uint64_t(0);
    struct Column {
        std::uint32_t blade, index;
        int sign;
        std::uint64_t offset;
    };
    std::array<Column, Blade::AlgebraDim> columns;
    std::uint32_t count = 0;
    std::array<std::uint64_t, Blade::AlgebraDim> rowOffset;
    T* data;

    CPlacement(CMatrix<T>& M, const CBladeMask<Blade>& colMask, const CBladeMask<Blade>& rowMask, EInvolution inv)
        : data(M.data.data()) {
        const CViewOffsets<T> view(M);
        colMask.ForEach([&](std::uint32_t x, std::uint32_t j) {
            columns[count++] = {x, j, InvolutionSign<Blade>(inv, x), view.Offset(0, j)};
        });
        rowOffset.fill(kNoRow);
        rowMask.ForEach([&](std::uint32_t id, std::uint32_t i) { rowOffset[id] = view.Offset(i, 0); });
    }
    const Column* begin() const { return columns.data(); }
    const Column* end() const { return columns.data() + count; }

    // Every pair of blade a (a blade of the algebra) with a column: the element
    // of row a ^ x, when the pair passes and that row exists, becomes v or -v.
    template <class Pair>
    void Place(std::uint32_t a, const T& v, bool leftToRight) {
        using Signs = CSignTable<Blade>;
        [[maybe_unused]] const std::uint32_t passes = CPairTable<Pair, Blade>::pass[a];
        const std::uint32_t signs = leftToRight ? Signs::outerFirst[a] : Signs::innerFirst[a];
        const T choice[2] = {v, Arith::Neg(v)};
        for (const Column& c : *this) {
            const std::uint32_t k = a ^ c.blade;
            const std::uint64_t row = rowOffset[k];
            if constexpr (!std::is_same_v<Pair, GeometricPair>)
                if (!((passes >> k) & 1u)) continue;
            if (row == kNoRow) continue;
            data[row + c.offset] = choice[((signs >> k) ^ std::uint32_t(c.sign)) & 1u];
        }
    }
};

// Single form. A's stored ids outside the algebra reach GetIndex as result ids
// and fail there.
template <class Pair, class T, class Blade>
void FillProductMatrix(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& colMask,
                       const CBladeMask<Blade>& rowMask, bool leftToRight, EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixSingle, [&] {
        M.Resize(rowMask.Size(), colMask.Size());
        FillZero(M);
        CPlacement<T, Blade> place(M, colMask, rowMask, invX);
        for (const auto& [a, stored] : A.coefficients) {
            const T v = Arith::ApplySign(InvolutionSign<Blade>(invA, a), stored);
            // Each element is reached by one pair only, so it is assigned.
            if (Blade::IsValid(a)) {
                place.template Place<Pair>(a, v, leftToRight);
                continue;
            }
            // An id beyond the algebra fails in GetIndex at its first passing column.
            for (const auto& column : place) {
                if (!Pair::Passes(a, column.blade)) continue;
                std::uint32_t i = 0;
                rowMask.GetIndex(i, a ^ column.blade);
            }
        }
    });
}

// Masked form: only the blades of the A-mask take part, absent ones as 0.
template <class Pair, class T, class Blade>
void FillProductMatrix(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& aMask,
                       const CBladeMask<Blade>& colMask, const CBladeMask<Blade>& rowMask, bool leftToRight,
                       EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixMasked, [&] {
        SetViewSize(M, rowMask.Size(), colMask.Size());
        FillZero(M);
        CPlacement<T, Blade> place(M, colMask, rowMask, invX);
        aMask.ForEach([&](std::uint32_t a, std::uint32_t) {
            place.template Place<Pair>(a, Arith::ApplySign(InvolutionSign<Blade>(invA, a), A.ValueOr0(a)), leftToRight);
        });
    });
}

}  // namespace detail

// Stacked form: one block of rows per multivector, all following the blade
// pattern of the first one. list is any sequence with size() and operator[]
// giving multivectors; out is a matrix target (see matrix.h).
//
// The pairs of the pattern are found first, in the order the builder visits
// them (columns, then the pattern's blades); a blade id that the row mask
// cannot index stops the search. Every multivector must store each pattern
// blade used before that point (else GetValue fails, as it would when visited
// first); then the failed lookup, if any, is raised.
template <class Pair, class Target, class List, class Blade>
void EvalStackedProductMatrixInto(Target& out, const List& list, const CBladeMask<Blade>& colMask,
                                  const CBladeMask<Blade>& rowMask, bool leftToRight) {
    Wrapped(ErrorSites::ProductMatrixStacked, [&] {
        if (list.size() == 0) Fail(ErrorSites::ProductMatrixEmptyList);
        const std::uint64_t h = rowMask.Size();
        const std::uint64_t count = list.size();
        out.SetSize(count * h, colMask.Size(), true);

        struct Slot {
            std::uint32_t row, column, blade;
            int sign;
        };
        std::vector<Slot> slots;
        std::exception_ptr lookupFailure;
        std::uint32_t used = 0;  // bit a: pattern blade a is read
        const auto& pattern = list[0].coefficients;
        try {
            colMask.ForEach([&](std::uint32_t x, std::uint32_t j) {
                for (const auto& entry : pattern) {
                    const std::uint32_t a = entry.first;
                    if (!Pair::Passes(a, x)) continue;
                    const int s = detail::ProductSign<Blade>(a, x, leftToRight);
                    std::uint32_t i = 0;
                    if (!rowMask.GetIndex(i, a ^ x)) continue;
                    // GetIndex refuses ids beyond the algebra, so a is a blade here.
                    slots.push_back({i, j, a, s});
                    used |= std::uint32_t(1) << a;
                }
            });
        } catch (...) {
            lookupFailure = std::current_exception();
        }

        using T = std::remove_cvref_t<decltype(out.At(0, 0))>;
        std::array<T, Blade::AlgebraDim> values;
        for (std::uint64_t k = 0; k < count; ++k) {
            std::uint32_t stored = 0;
            for (const auto& [id, c] : list[k].coefficients)
                if (Blade::IsValid(id)) {
                    values[id] = c;
                    stored |= std::uint32_t(1) << id;
                }
            if ((stored & used) != used) Fail(ErrorSites::GetValue);
            for (const Slot& slot : slots)
                out.At(k * h + slot.row, slot.column) = Arith::ApplySign(slot.sign, values[slot.blade]);
        }
        if (lookupFailure) std::rethrow_exception(lookupFailure);
    });
}

// ---- Geometric product ----

template <class T, class Blade>
void EvalProductMatrix_GP(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& colMask,
                          const CBladeMask<Blade>& rowMask, bool leftToRight, EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixGP,
            [&] { detail::FillProductMatrix<detail::GeometricPair>(M, A, colMask, rowMask, leftToRight, invA, invX); });
}

template <class Target, class List, class Blade>
void EvalProductMatrixArrayInto_GP(Target& out, const List& list, const CBladeMask<Blade>& colMask,
                                   const CBladeMask<Blade>& rowMask, bool leftToRight) {
    Wrapped(ErrorSites::ProductMatrixArrayGP,
            [&] { EvalStackedProductMatrixInto<detail::GeometricPair>(out, list, colMask, rowMask, leftToRight); });
}

template <class T, class Blade, class List = std::vector<CDynamicMultivector<T, Blade>>>
void EvalProductMatrixArray_GP(CMatrix<T>& M, const List& list, const CBladeMask<Blade>& colMask,
                               const CBladeMask<Blade>& rowMask, bool leftToRight) {
    CMatrixTarget<T> target(M);
    EvalProductMatrixArrayInto_GP(target, list, colMask, rowMask, leftToRight);
}

template <class T, class Blade>
void EvalProductMatrix_GP(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& aMask,
                          const CBladeMask<Blade>& colMask, const CBladeMask<Blade>& rowMask, bool leftToRight,
                          EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixMaskedGP, [&] {
        detail::FillProductMatrix<detail::GeometricPair>(M, A, aMask, colMask, rowMask, leftToRight, invA, invX);
    });
}

// ---- Inner product ----

template <class T, class Blade>
void EvalProductMatrix_IP(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& colMask,
                          const CBladeMask<Blade>& rowMask, bool leftToRight, EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixIP,
            [&] { detail::FillProductMatrix<detail::InnerPair>(M, A, colMask, rowMask, leftToRight, invA, invX); });
}

template <class Target, class List, class Blade>
void EvalProductMatrixArrayInto_IP(Target& out, const List& list, const CBladeMask<Blade>& colMask,
                                   const CBladeMask<Blade>& rowMask, bool leftToRight) {
    Wrapped(ErrorSites::ProductMatrixArrayIP,
            [&] { EvalStackedProductMatrixInto<detail::InnerPair>(out, list, colMask, rowMask, leftToRight); });
}

template <class T, class Blade, class List = std::vector<CDynamicMultivector<T, Blade>>>
void EvalProductMatrixArray_IP(CMatrix<T>& M, const List& list, const CBladeMask<Blade>& colMask,
                               const CBladeMask<Blade>& rowMask, bool leftToRight) {
    CMatrixTarget<T> target(M);
    EvalProductMatrixArrayInto_IP(target, list, colMask, rowMask, leftToRight);
}

template <class T, class Blade>
void EvalProductMatrix_IP(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& aMask,
                          const CBladeMask<Blade>& colMask, const CBladeMask<Blade>& rowMask, bool leftToRight,
                          EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixMaskedIP, [&] {
        detail::FillProductMatrix<detail::InnerPair>(M, A, aMask, colMask, rowMask, leftToRight, invA, invX);
    });
}

// ---- Outer product ----

template <class T, class Blade>
void EvalProductMatrix_OP(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& colMask,
                          const CBladeMask<Blade>& rowMask, bool leftToRight, EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixOP,
            [&] { detail::FillProductMatrix<detail::OuterPair>(M, A, colMask, rowMask, leftToRight, invA, invX); });
}

template <class Target, class List, class Blade>
void EvalProductMatrixArrayInto_OP(Target& out, const List& list, const CBladeMask<Blade>& colMask,
                                   const CBladeMask<Blade>& rowMask, bool leftToRight) {
    Wrapped(ErrorSites::ProductMatrixArrayOP,
            [&] { EvalStackedProductMatrixInto<detail::OuterPair>(out, list, colMask, rowMask, leftToRight); });
}

template <class T, class Blade, class List = std::vector<CDynamicMultivector<T, Blade>>>
void EvalProductMatrixArray_OP(CMatrix<T>& M, const List& list, const CBladeMask<Blade>& colMask,
                               const CBladeMask<Blade>& rowMask, bool leftToRight) {
    CMatrixTarget<T> target(M);
    EvalProductMatrixArrayInto_OP(target, list, colMask, rowMask, leftToRight);
}

template <class T, class Blade>
void EvalProductMatrix_OP(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& aMask,
                          const CBladeMask<Blade>& colMask, const CBladeMask<Blade>& rowMask, bool leftToRight,
                          EInvolution invA, EInvolution invX) {
    Wrapped(ErrorSites::ProductMatrixMaskedOP, [&] {
        detail::FillProductMatrix<detail::OuterPair>(M, A, aMask, colMask, rowMask, leftToRight, invA, invX);
    });
}

// ---- Involution matrices ----

namespace detail {

// n x n diagonal over the mask, -1 where the involution flips the blade.
template <class T, class Blade>
void InvolutionDiagonal(CMatrix<T>& M, const std::vector<std::uint32_t>& ids, EInvolution inv, const ErrorSite& site) {
    const auto mask = CBladeMask<Blade>::FromIds(ids);
    const std::uint32_t n = mask.Size();
    // Square, so the view and the storage agree whatever the axis order.
    Wrapped(site, [&] { M.SetSize(n, n); });
    FillZero(M);
    mask.ForEach(
        [&](std::uint32_t id, std::uint32_t k) { M.At(k, k) = InvolutionSign<Blade>(inv, id) ? T(-1) : T(1); });
}

}  // namespace detail

// M times a coefficient column over the ids gives the reverse's column.
template <class Blade, class T>
void EvalProductMatrix_Reverse(CMatrix<T>& M, const std::vector<std::uint32_t>& ids) {
    detail::InvolutionDiagonal<T, Blade>(M, ids, EInvolution::Reverse, ErrorSites::ProductMatrixReverse);
}

template <class Blade, class T>
void EvalProductMatrix_Conjugate(CMatrix<T>& M, const std::vector<std::uint32_t>& ids) {
    detail::InvolutionDiagonal<T, Blade>(M, ids, EInvolution::Conjugate, ErrorSites::ProductMatrixConjugate);
}

}  // namespace Vek::GA

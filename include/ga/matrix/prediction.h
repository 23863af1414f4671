#pragma once
// Blade-set prediction from blade ids alone: which blades a product can
// produce (optionally closed under repeated multiplication by A), and which
// operand blades can contribute to a wanted output set. No coefficient is
// read, no sign is involved, so the operand order never matters.

#include <cstdint>
#include <vector>

#include "ga/detail/pair_tables.h"
#include "ga/matrix/blade_mask.h"
#include "ga/multivector.h"
#include "ga/product_rules.h"

namespace Vek::GA {

namespace detail {

template <class Pair, class Blade>
CBladeMask<Blade> ProductSet(const CBladeMask<Blade>& A, const CBladeMask<Blade>& X) {
    CBladeMask<Blade> out;
    if constexpr (CBladeMask<Blade>::kWordCount == 1) {
        // One word: for each a, the blades a ^ x of X at once, kept where the
        // pair passes (bit k of the permuted word is blade k ^ a of X).
        using Table = CPairTable<Pair, Blade>;
        constexpr std::uint32_t kAll = std::uint32_t((std::uint64_t(1) << Blade::AlgebraDim) - 1);
        // Every blade is in X: permuting it changes nothing.
        if (X.words[0] == kAll)
            A.ForEach([&](std::uint32_t a, std::uint32_t) { out.words[0] |= Table::pass[a]; });
        else
            A.ForEach([&](std::uint32_t a, std::uint32_t) {
                out.words[0] |= Table::pass[a] & XorPermute<Blade>(X.words[0], a);
            });
        return out;
    }
    A.ForEach([&](std::uint32_t a, std::uint32_t) {
        X.ForEach([&](std::uint32_t x, std::uint32_t) {
            if (Pair::Passes(a, x)) out.Set(a ^ x);
        });
    });
    return out;
}

// Without completion the product set of A and X; with it, the smallest set
// holding that and closed under multiplication by A. Every pass but the last
// adds an id, so there are at most AlgebraDim + 1 passes.
template <class Pair, class Blade>
CBladeMask<Blade> PredictForward(const CBladeMask<Blade>& A, const CBladeMask<Blade>& X, bool complete) {
    if (!complete) return ProductSet<Pair>(A, X);
    CBladeMask<Blade> result;
    const CBladeMask<Blade>* operand = &X;
    for (;;) {
        CBladeMask<Blade> next = ProductSet<Pair>(A, *operand);
        for (std::uint32_t w = 0; w < next.words.size(); ++w) next.words[w] |= result.words[w];
        if (next == result) return result;
        result = next;
        operand = &result;
    }
}

template <class Pair, class T, class Blade>
void PredictForward(CBladeMask<Blade>& out, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& X,
                    bool complete) {
    // Every stored id counts, whatever its coefficient. Built aside first, so
    // that X may be the output mask itself.
    const CBladeMask<Blade> result = PredictForward<Pair>(CBladeMask<Blade>::FromMultivector(A, false), X, complete);
    out = result;
}

template <class Pair, class Blade>
std::vector<std::uint32_t> PredictForward(const std::vector<std::uint32_t>& aIds,
                                          const std::vector<std::uint32_t>& xIds, bool complete) {
    return PredictForward<Pair>(CBladeMask<Blade>::FromIds(aIds), CBladeMask<Blade>::FromIds(xIds), complete).Ids();
}

// Every candidate x with at least one a in A whose product with x lands in C.
template <class Pair, class Blade>
std::vector<std::uint32_t> PredictInverse(const std::vector<std::uint32_t>& aIds,
                                          const std::vector<std::uint32_t>& cIds) {
    const auto A = CBladeMask<Blade>::FromIds(aIds);
    const auto C = CBladeMask<Blade>::FromIds(cIds);
    std::vector<std::uint32_t> out;
    for (std::uint32_t x = 0; x < Blade::AlgebraDim; ++x) {
        bool reaches = false;
        A.ForEach([&](std::uint32_t a, std::uint32_t) {
            if (!reaches && Pair::Passes(a, x) && C.Contains(a ^ x)) reaches = true;
        });
        if (reaches) out.push_back(x);
    }
    return out;
}

}  // namespace detail

// The left-to-right flag is accepted for symmetry with the products; the rules
// are symmetric, so it changes nothing.

// ---- Geometric product ----

template <class T, class Blade>
void EvalProductBladeMask_GP(CBladeMask<Blade>& out, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& X,
                             bool /*leftToRight*/, bool complete) {
    detail::PredictForward<detail::GeometricPair>(out, A, X, complete);
}

template <class Blade>
std::vector<std::uint32_t> EvalProductBladeMask_GP(const std::vector<std::uint32_t>& aIds,
                                                   const std::vector<std::uint32_t>& xIds, bool /*leftToRight*/,
                                                   bool complete) {
    return detail::PredictForward<detail::GeometricPair, Blade>(aIds, xIds, complete);
}

template <class Blade>
std::vector<std::uint32_t> EvalProductBladeMaskInv_GP(const std::vector<std::uint32_t>& aIds,
                                                      const std::vector<std::uint32_t>& cIds, bool /*leftToRight*/) {
    return detail::PredictInverse<detail::GeometricPair, Blade>(aIds, cIds);
}

// ---- Inner product ----

template <class T, class Blade>
void EvalProductBladeMask_IP(CBladeMask<Blade>& out, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& X,
                             bool /*leftToRight*/, bool complete) {
    detail::PredictForward<detail::InnerPair>(out, A, X, complete);
}

template <class Blade>
std::vector<std::uint32_t> EvalProductBladeMask_IP(const std::vector<std::uint32_t>& aIds,
                                                   const std::vector<std::uint32_t>& xIds, bool /*leftToRight*/,
                                                   bool complete) {
    return detail::PredictForward<detail::InnerPair, Blade>(aIds, xIds, complete);
}

template <class Blade>
std::vector<std::uint32_t> EvalProductBladeMaskInv_IP(const std::vector<std::uint32_t>& aIds,
                                                      const std::vector<std::uint32_t>& cIds, bool /*leftToRight*/) {
    return detail::PredictInverse<detail::InnerPair, Blade>(aIds, cIds);
}

// ---- Outer product ----

template <class T, class Blade>
void EvalProductBladeMask_OP(CBladeMask<Blade>& out, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& X,
                             bool /*leftToRight*/, bool complete) {
    detail::PredictForward<detail::OuterPair>(out, A, X, complete);
}

template <class Blade>
std::vector<std::uint32_t> EvalProductBladeMask_OP(const std::vector<std::uint32_t>& aIds,
                                                   const std::vector<std::uint32_t>& xIds, bool /*leftToRight*/,
                                                   bool complete) {
    return detail::PredictForward<detail::OuterPair, Blade>(aIds, xIds, complete);
}

template <class Blade>
std::vector<std::uint32_t> EvalProductBladeMaskInv_OP(const std::vector<std::uint32_t>& aIds,
                                                      const std::vector<std::uint32_t>& cIds, bool /*leftToRight*/) {
    return detail::PredictInverse<detail::OuterPair, Blade>(aIds, cIds);
}

}  // namespace Vek::GA

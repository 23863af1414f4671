#pragma once
// Compile-time tables of the pair rules (product_rules.h) of one algebra, read
// by the product kernels, matrices, tensors and predictions: row o describes
// the pairs of blade o with blade o XOR k, one bit (or one SIMD lane) per
// result blade k.

#include <array>
#include <cstdint>

#include "ga/product_rules.h"

namespace Vek::GA::detail {

// Bit k of outerFirst[o]: sign of e_o e_(o^k); of innerFirst[o]: of e_(o^k) e_o.
// One sign serves all three products (see PairSign).
template <class B>
struct CSignTable {
    static constexpr std::uint32_t D = B::AlgebraDim;
    using Row = std::array<std::uint32_t, D>;

    static constexpr Row outerFirst = [] {
        Row r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k) r[o] |= std::uint32_t(PairSign<B>(o, o ^ k)) << k;
        return r;
    }();

    static constexpr Row innerFirst = [] {
        Row r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k) r[o] |= std::uint32_t(PairSign<B>(o ^ k, o)) << k;
        return r;
    }();
};

// The signs, and bit k of pass[o]: e_o e_(o^k) gives a term (the rules are
// symmetric).
template <class Pair, class B>
struct CPairTable : CSignTable<B> {
    using typename CSignTable<B>::Row;
    static constexpr std::uint32_t D = B::AlgebraDim;

    static constexpr Row pass = [] {
        Row r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k)
                if (Pair::Passes(o, o ^ k)) r[o] |= std::uint32_t(1) << k;
        return r;
    }();
};

// The same rows widened to one 64-bit lane per blade: all ones (pass) or the
// sign bit of a double (sign).
template <class B>
struct CSignLaneTable {
    static constexpr std::uint32_t D = B::AlgebraDim;
    using Rows = std::array<std::array<std::uint64_t, D>, D>;

    static constexpr Rows Widen(const typename CSignTable<B>::Row& bits, std::uint64_t set) {
        Rows r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k) r[o][k] = ((bits[o] >> k) & 1u) ? set : 0;
        return r;
    }

    alignas(16) static constexpr Rows outerFirst = Widen(CSignTable<B>::outerFirst, std::uint64_t(1) << 63);
    alignas(16) static constexpr Rows innerFirst = Widen(CSignTable<B>::innerFirst, std::uint64_t(1) << 63);
};

template <class Pair, class B>
struct CPairLaneTable : CSignLaneTable<B> {
    using Signs = CSignLaneTable<B>;
    alignas(16) static constexpr typename Signs::Rows pass = Signs::Widen(CPairTable<Pair, B>::pass, ~std::uint64_t(0));
};

// Sign of e_a e_x (leftToRight) or e_x e_a: by table for blades of the
// algebra, else counted.
template <class Blade>
constexpr int ProductSign(std::uint32_t a, std::uint32_t x, bool leftToRight) {
    if (Blade::IsValid(a) && Blade::IsValid(x)) {
        using Table = CSignTable<Blade>;
        return int(((leftToRight ? Table::outerFirst[a] : Table::innerFirst[a]) >> (a ^ x)) & 1u);
    }
    return leftToRight ? PairSign<Blade>(a, x) : PairSign<Blade>(x, a);
}

// Bit k of the result is bit (k XOR o) of bits.
template <class B>
constexpr std::uint32_t XorPermute(std::uint32_t bits, std::uint32_t o) {
    constexpr std::uint32_t kLow[5] = {0x55555555u, 0x33333333u, 0x0f0f0f0fu, 0x00ff00ffu, 0x0000ffffu};
    for (unsigned b = 0; b < B::VectorSpaceDim; ++b) {
        const unsigned shift = 1u << b;
        const std::uint32_t swapped = ((bits & kLow[b]) << shift) | ((bits >> shift) & kLow[b]);
        const std::uint32_t take = 0u - ((o >> b) & 1u);
        bits = (swapped & take) | (bits & ~take);
    }
    return bits;
}

}  // namespace Vek::GA::detail

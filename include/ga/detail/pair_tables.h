#pragma once
// Compile-time tables of the blade-pair rules of one algebra, laid out for the
// product kernels: row o describes the pairs of blade o with blade o XOR k,
// one bit (or one SIMD lane) per result blade k.

#include <array>
#include <cstdint>

namespace Vek::GA::detail {

template <class Pair, class B>
struct CPairTable {
    static constexpr std::uint32_t D = B::AlgebraDim;
    using Row = std::array<std::uint32_t, D>;

    // Bit k of pass[o]: e_o e_(o^k) gives a term (the rules are symmetric).
    static constexpr Row pass = [] {
        Row r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k)
                if (Pair::Passes(o, o ^ k)) r[o] |= std::uint32_t(1) << k;
        return r;
    }();

    // Bit k of outerFirst[o]: sign of e_o e_(o^k); of innerFirst[o]: of e_(o^k) e_o.
    static constexpr Row outerFirst = [] {
        Row r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k)
                r[o] |= std::uint32_t(B::ReorderSign(o, o ^ k) ^ B::MetricSign(o, o ^ k)) << k;
        return r;
    }();

    static constexpr Row innerFirst = [] {
        Row r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k)
                r[o] |= std::uint32_t(B::ReorderSign(o ^ k, o) ^ B::MetricSign(o ^ k, o)) << k;
        return r;
    }();
};

// The same rows widened to one 64-bit lane per blade: all ones (pass) or the
// sign bit of a double (sign).
template <class Pair, class B>
struct CPairLaneTable {
    static constexpr std::uint32_t D = B::AlgebraDim;
    using Rows = std::array<std::array<std::uint64_t, D>, D>;
    using Bits = CPairTable<Pair, B>;

    static constexpr Rows Widen(const typename Bits::Row& bits, std::uint64_t set) {
        Rows r{};
        for (std::uint32_t o = 0; o < D; ++o)
            for (std::uint32_t k = 0; k < D; ++k) r[o][k] = ((bits[o] >> k) & 1u) ? set : 0;
        return r;
    }

    alignas(16) static constexpr Rows pass = Widen(Bits::pass, ~std::uint64_t(0));
    alignas(16) static constexpr Rows outerFirst = Widen(Bits::outerFirst, std::uint64_t(1) << 63);
    alignas(16) static constexpr Rows innerFirst = Widen(Bits::innerFirst, std::uint64_t(1) << 63);
};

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

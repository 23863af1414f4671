#pragma once
// Residues modulo m: the centred residue in (-|m|/2, |m|/2] and the scalar
// inverse modulo m by the extended Euclidean algorithm.
//
// Everything is exact for every 64-bit input (the most negative value and
// every modulus included): magnitudes are taken in unsigned arithmetic and
// products that may pass 64 bits in a 128-bit intermediate. A modulus of 0
// leaves values as they are (the integers modulo 0 are the integers); a wide
// value is then narrowed with two's-complement wrapping.

#include <concepts>
#include <cstdint>
#include <limits>

namespace Vek::GA {

__extension__ typedef __int128 WideInt;
__extension__ typedef unsigned __int128 WideUInt;

// Coefficient type of the modular functions: a signed 64-bit integer.
template <class T>
concept ModularScalar = std::signed_integral<T> && sizeof(T) == sizeof(std::int64_t);

namespace detail {

constexpr std::uint64_t UnsignedMagnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
}

constexpr WideUInt UnsignedMagnitude(WideInt v) { return v < 0 ? WideUInt(0) - WideUInt(v) : WideUInt(v); }

constexpr bool FitsInt64(WideInt v) {
    return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

// Centred residue of x modulo M >= 1, M given as its magnitude. The result
// lies within M/2 <= 2^62 of 0, so it fits whatever x and M are.
constexpr std::int64_t CenteredResidueOf(std::int64_t x, std::uint64_t M) {
    if (M == 0) return x;
    std::uint64_t r = UnsignedMagnitude(x) % M;
    if (x < 0 && r != 0) r = M - r;  // now the residue in [0, M)
    if (r > M / 2) return -std::int64_t(M - r);
    return std::int64_t(r);
}

constexpr std::int64_t CenteredResidueOf(WideInt x, std::uint64_t M) {
    if (FitsInt64(x)) return CenteredResidueOf(std::int64_t(x), M);
    if (M == 0) return std::int64_t(x);
    WideUInt r = UnsignedMagnitude(x) % M;
    if (x < 0 && r != 0) r = M - r;
    if (r > M / 2) return -std::int64_t(std::uint64_t(M - r));
    return std::int64_t(std::uint64_t(r));
}

// Centred residue of a - b * c, computed exactly.
constexpr std::int64_t ResidueOfMulSub(WideInt a, WideInt b, WideInt c, std::uint64_t M) {
    return CenteredResidueOf(a - b * c, M);
}

}  // namespace detail

// x - |m| trunc(x / |m|), moved into (-|m|/2, |m|/2]: for even m the value m/2
// stays positive. Modulo 1 everything is 0.
constexpr std::int64_t CenteredResidue(std::int64_t x, std::int64_t m) {
    return detail::CenteredResidueOf(x, detail::UnsignedMagnitude(m));
}

namespace detail {

// The Euclid steps on m > x >= 2 or x <= -2 in the integer type I; v receives
// the inverse before reduction. |s| and |t| stay within m, so every product
// fits when I is 128 bits wide, or 64 bits wide and m < 2^32.
template <class I>
constexpr bool ExtendedEuclid(I m, I x, I& v) {
    const I q = m / x;
    I r = m - q * x;
    if (r == 0) return false;
    I rPrev = x, sPrev = -1, tPrev = 0;
    I s = q, t = 1;
    // Remainders fall strictly in magnitude, so the loop ends.
    while (r != -1 && r != 0 && r != 1) {
        const I qk = rPrev / r;
        const I sNext = sPrev - qk * s;
        const I tNext = tPrev - qk * t;
        const I rNext = m * tNext - x * sNext;
        rPrev = r;
        sPrev = s;
        tPrev = t;
        r = rNext;
        s = sNext;
        t = tNext;
    }
    if (r == 0) return false;  // a and m share a factor
    v = r == 1 ? -s : s;
    return true;
}

}  // namespace detail

// The centred inverse of a modulo m >= 1, or 0 when there is none. A modulus
// of 0 or below gives an inverse only to the residues 1 and -1 (modulo |m|),
// each its own; every other value gives 0. Extended Euclid with truncating
// division, keeping r = m t - x s for every remainder.
constexpr std::int64_t ModInverse(std::int64_t a, std::int64_t m) {
    const std::uint64_t M = detail::UnsignedMagnitude(m);
    const std::int64_t x = detail::CenteredResidueOf(a, M);
    if (x == 0) return 0;
    if (x == 1) return 1;
    if (x == -1) return -1;
    // A modulus of 0 or below stops here, or for m = 0 and x < 0 at the
    // first Euclid remainder, which is 0.
    if (m <= x) return 0;
    if (m < (std::int64_t(1) << 32)) {
        std::int64_t v = 0;
        return detail::ExtendedEuclid<std::int64_t>(m, x, v) ? detail::CenteredResidueOf(v, M) : 0;
    }
    WideInt v = 0;
    return detail::ExtendedEuclid<WideInt>(m, x, v) ? detail::CenteredResidueOf(v, M) : 0;
}

}  // namespace Vek::GA

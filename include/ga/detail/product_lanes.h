#pragma once
// SSE2 inner loop of the product kernel for double coefficients. The result
// blades are the lanes: for one entry of the outer operand, every lane k takes
// the term with inner blade o XOR k at once. A lane sees its terms in the same
// order and formed by the same operations as the scalar loop (sign applied to
// the same factor, same factor order, the zero test against the result's
// precision, added as term + sum), so the sums are bit-identical.
//
// The zero test keeps a term when |t| > precision or t is NaN. With a
// precision of at least 0 a kept term is never zero, so a lane that has no
// term yet may hold either zero and a skipped term can add +0.0 without
// changing a sum; callers use this path only then.

#include <cstdint>

#include "ga/scalar_arith.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VEK_GA_HAS_SSE2_LANES 1
#else
#define VEK_GA_HAS_SSE2_LANES 0
#endif

namespace Vek::GA::detail {

#if VEK_GA_HAS_SSE2_LANES

// left * right and left + right with left as the first source operand of the
// instruction, as Arith::Mul and Arith::Add pin it (see scalar_arith.h), in
// the same forms (VEX in AVX code).
inline __m128d MulLeftFirst(__m128d left, __m128d right) {
#if defined(__x86_64__) && defined(__AVX__)
    __m128d product;
    __asm__("vmulpd %2, %1, %0" : "=x"(product) : "x"(left), "x"(right));
    return product;
#elif defined(__x86_64__)
    __asm__("mulpd %1, %0" : "+x"(left) : "x"(right));
    return left;
#else
    return _mm_mul_pd(left, right);
#endif
}

inline __m128d AddLeftFirst(__m128d left, __m128d right) {
#if defined(__x86_64__) && defined(__AVX__)
    __m128d sum;
    __asm__("vaddpd %2, %1, %0" : "=x"(sum) : "x"(left), "x"(right));
    return sum;
#elif defined(__x86_64__)
    __asm__("addpd %1, %0" : "+x"(left) : "x"(right));
    return left;
#else
    return _mm_add_pd(left, right);
#endif
}

// One outer entry: its (involuted) value in both lanes, and the rows of its blade.
struct CLaneOuter {
    __m128d value;
    const std::uint64_t* sign;
    const std::uint64_t* pass;
    // The inner blades of lanes (2r, 2r+1) sit at 2 (r ^ half) of these, the
    // pair-swapped copies when o is odd.
    const double* inner;
    const std::uint64_t* stored;
    std::uint32_t half;
};

// Dense inner operand: values by blade (0 where absent), the same with each
// pair of neighbours swapped, and all-ones masks of the stored blades.
template <std::uint32_t D>
struct alignas(16) CLaneInner {
    double value[D];
    double swapped[D];
    std::uint64_t stored[D];
    std::uint64_t storedSwapped[D];
};

inline __m128d LoadMask(const std::uint64_t* p) {
    return _mm_castsi128_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

// Adds every term of the outer entries into sum (D lanes) and returns the
// lanes that received a term, as bits. kBroadcastFirst: the term is
// outer * (+-inner), else inner * (+-outer). Blocks of registers run side by
// side so their sums form independent dependency chains.
// Without kTestZero every term is known to pass the zero test: lanes without
// a term add +0.0 and no lane bits are returned.
// kPinned: products and sums keep the left operand first (see scalar_arith.h); only
// needed when two NaN can meet.
template <std::uint32_t D, bool kBroadcastFirst, bool kInnerFull, bool kAllPass, bool kTestZero, bool kPinned>
std::uint32_t AccumulateLanes(double* sum, const CLaneOuter* outer, std::uint32_t outerCount, double precision) {
    static_assert(D >= 2 && D % 2 == 0);
    // Without the zero test a block needs no lane masks, so twice as many
    // sums fit the sixteen registers.
    constexpr std::uint32_t kWidest = kTestZero ? 4 : 8;
    constexpr std::uint32_t kBlock = D / 2 < kWidest ? D / 2 : kWidest;
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d limit = _mm_set1_pd(precision);
    std::uint32_t seenBits = 0;
    for (std::uint32_t r0 = 0; r0 < D / 2; r0 += kBlock) {
        __m128d acc[kBlock], seen[kBlock];
        for (std::uint32_t j = 0; j < kBlock; ++j) {
            acc[j] = _mm_load_pd(sum + 2 * (r0 + j));
            seen[j] = _mm_setzero_pd();
        }
        for (std::uint32_t n = 0; n < outerCount; ++n) {
            const CLaneOuter& e = outer[n];
            auto mul = [](__m128d left, __m128d right) {
                if constexpr (kPinned)
                    return MulLeftFirst(left, right);
                else
                    return _mm_mul_pd(left, right);
            };
            auto add = [](__m128d left, __m128d right) {
                if constexpr (kPinned)
                    return AddLeftFirst(left, right);
                else
                    return _mm_add_pd(left, right);
            };
            for (std::uint32_t j = 0; j < kBlock; ++j) {
                const std::uint32_t r = r0 + j;
                const std::uint32_t at = 2 * (r ^ e.half);
                const __m128d in = _mm_load_pd(e.inner + at);
                const __m128d sign = LoadMask(e.sign + 2 * r);
                const __m128d t =
                    kBroadcastFirst ? mul(e.value, _mm_xor_pd(in, sign)) : mul(in, _mm_xor_pd(e.value, sign));
                if constexpr (kTestZero) {
                    __m128d keep = _mm_cmpnle_pd(_mm_and_pd(t, magnitude), limit);
                    if constexpr (!kInnerFull) keep = _mm_and_pd(keep, LoadMask(e.stored + at));
                    if constexpr (!kAllPass) keep = _mm_and_pd(keep, LoadMask(e.pass + 2 * r));
                    acc[j] = add(_mm_and_pd(keep, t), acc[j]);
                    seen[j] = _mm_or_pd(seen[j], keep);
                } else {
                    __m128d term = t;
                    if constexpr (!kInnerFull) term = _mm_and_pd(term, LoadMask(e.stored + at));
                    if constexpr (!kAllPass) term = _mm_and_pd(term, LoadMask(e.pass + 2 * r));
                    acc[j] = add(term, acc[j]);
                }
            }
        }
        for (std::uint32_t j = 0; j < kBlock; ++j) {
            _mm_store_pd(sum + 2 * (r0 + j), acc[j]);
            if constexpr (kTestZero) seenBits |= std::uint32_t(_mm_movemask_pd(seen[j])) << (2 * (r0 + j));
        }
    }
    return seenBits;
}

#endif

}  // namespace Vek::GA::detail

#pragma once
// Product kernels: geometric, inner and outer product of sparse multivectors,
// each also with the reverse or the conjugate on either operand.
//
// A kernel writes into a result supplied by the caller (a different object
// from both operands): the result's stored coefficients are zeroed first and
// stay stored; every term is tested on its own against the result's precision
// before it is added. Nothing is pruned here. Integer coefficients wrap in
// two's complement; overflow is not detected.

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "ga/bits.h"
#include "ga/detail/pair_tables.h"
#include "ga/detail/product_lanes.h"
#include "ga/multivector.h"
#include "ga/precision.h"
#include "ga/product_rules.h"
#include "ga/scalar_arith.h"

namespace Vek::GA {

namespace detail {

// The result while a kernel adds terms into it: a dense array over the blades
// of the algebra with a bit per stored blade, and a map for ids beyond the
// algebra (reached only from operands holding such ids).
//
// A blade with no term yet holds the neutral value -0.0 (0 for integers), for
// which t + neutral == t bit for bit, so the first term is in effect stored
// and later ones added as term + sum, exactly as a map sink would do.
template <class T, class B>
class CTermSink {
    using MV = CDynamicMultivector<T, B>;
    static constexpr std::uint32_t D = B::AlgebraDim;

public:
    static constexpr T kNeutral = std::is_floating_point_v<T> ? -T(0) : T(0);

    // Takes the result's stored ids, every coefficient zeroed.
    explicit CTermSink(const MV& result) : precision_(result) {
        for (std::uint32_t k = 0; k < D; ++k) sum[k] = kNeutral;
        for (const auto& [id, c] : result.coefficients) {
            if (B::IsValid(id)) {
                sum[id] = T(0);
                stored |= Bit(id);
            } else {
                beyond.insert(beyond.end(), {id, T(0)});
            }
        }
    }

    // Adds t into blade k unless t counts as zero by the result's precision.
    void Add(std::uint32_t k, const T& t) {
        if (precision_.IsZero(t)) return;
        if (B::IsValid(k)) {
            sum[k] = Arith::Add(t, sum[k]);
            stored |= Bit(k);
            return;
        }
        auto [it, inserted] = beyond.insert({k, t});
        if (!inserted) it->second = Arith::Add(t, it->second);
    }

    // The result becomes the stored blades in ascending id.
    void WriteTo(MV& result) const {
        result.coefficients.assign_ascending(PopCount(stored) + beyond.size(), [&](auto* out) {
            auto* first = out;
            for (std::uint32_t bits = stored; bits != 0; bits &= bits - 1) {
                const std::uint32_t k = std::uint32_t(__builtin_ctz(bits));
                out->first = k;
                out->second = sum[k];
                ++out;
            }
            for (const auto& entry : beyond) *out++ = entry;
            return std::size_t(out - first);
        });
    }

    alignas(16) T sum[D];
    std::uint32_t stored = 0;
    typename MV::Map beyond;

private:
    static constexpr std::uint32_t Bit(std::uint32_t k) { return std::uint32_t(1) << k; }

    const CValuePrecision<T>& precision_;
};

// Whether every stored id of m names a blade of the algebra (the map is
// ordered, so its last id is its largest).
template <class T, class B>
bool HasOnlyBlades(const CDynamicMultivector<T, B>& m) {
    return m.coefficients.empty() || B::IsValid(m.coefficients.rbegin()->first);
}

// Smallest magnitude of the stored coefficients, NaN left out, and whether
// any coefficient is NaN.
struct CMagnitudes {
    double smallest;
    bool hasNaN;
};

template <class B>
CMagnitudes SmallestMagnitude(const CDynamicMultivector<double, B>& m) {
    // Two running minima halve the dependency chain; a NaN never replaces one.
    auto lower = [](double magnitude, double smallest) { return magnitude < smallest ? magnitude : smallest; };
    double low0 = std::numeric_limits<double>::infinity(), low1 = low0;
    bool nan = false;
    auto it = m.coefficients.begin();
    const auto last = m.coefficients.end();
    for (; last - it >= 2; it += 2) {
        nan |= (it[0].second != it[0].second) | (it[1].second != it[1].second);
        low0 = lower(std::fabs(it[0].second), low0);
        low1 = lower(std::fabs(it[1].second), low1);
    }
    if (it != last) {
        nan |= it->second != it->second;
        low0 = lower(std::fabs(it->second), low0);
    }
    return {lower(low1, low0), nan};
}

// Bit k set when blade k is stored (valid ids only).
template <class T, class B>
std::uint32_t BladeBits(const CDynamicMultivector<T, B>& m) {
    std::uint32_t bits = 0;
    for (const auto& entry : m.coefficients) bits |= std::uint32_t(1) << entry.first;
    return bits;
}

#if VEK_GA_HAS_SSE2_LANES
// The lane loop costs about one step per pair of result blades for each outer
// entry, plus a fixed setup; the scalar loop costs one step per term. Measured
// on full and sparse operands: lanes pay off once outer * (3 inner - blades)
// exceeds about 50.
template <class B>
bool UseLanes(std::size_t outerCount, std::size_t innerCount) {
    const std::int64_t gain = std::int64_t(outerCount) * (3 * std::int64_t(innerCount) - std::int64_t(B::AlgebraDim));
    return B::AlgebraDim >= 2 && gain > 50;
}

// The inner operand laid out for the lane loop: values by blade, 0 where
// absent, and the masks of the stored blades unless every blade is stored.
// Each pair of blades is written with one 16-byte store (zeros first), so the
// 16-byte loads of the lane loop are forwarded from single stores.
template <class B>
void LayOutLaneInner(CLaneInner<B::AlgebraDim>& in, const CDynamicMultivector<double, B>& inner, bool full) {
    constexpr std::uint32_t D = B::AlgebraDim;
    const __m128d zero = _mm_setzero_pd();
    for (std::uint32_t k = 0; k < D; k += 2) {
        _mm_store_pd(in.value + k, zero);
        _mm_store_pd(in.swapped + k, zero);
        if (!full) {
            _mm_store_pd(reinterpret_cast<double*>(in.stored + k), zero);
            _mm_store_pd(reinterpret_cast<double*>(in.storedSwapped + k), zero);
        }
    }
    const __m128d ones = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    for (auto it = inner.coefficients.begin(), last = inner.coefficients.end(); it != last;) {
        const std::uint32_t pair = it->first & ~1u;
        __m128d v = zero, m = zero;
        if (it->first & 1u) {
            v = _mm_set_pd(it->second, 0.0);
            m = _mm_unpacklo_pd(zero, ones);
            ++it;
        } else {
            v = _mm_set_sd(it->second);
            m = _mm_move_sd(zero, ones);
            if (++it != last && it->first == pair + 1) {
                v = _mm_loadh_pd(v, &it->second);
                m = ones;
                ++it;
            }
        }
        _mm_store_pd(in.value + pair, v);
        _mm_store_pd(in.swapped + pair, _mm_shuffle_pd(v, v, 1));
        if (!full) {
            _mm_store_pd(reinterpret_cast<double*>(in.stored + pair), m);
            _mm_store_pd(reinterpret_cast<double*>(in.storedSwapped + pair), _mm_shuffle_pd(m, m, 1));
        }
    }
}

// One lane entry per stored blade of the outer operand, its value involuted
// when asked, with the rows of its blade; returns how many.
template <class Pair, class B>
std::uint32_t LayOutLaneOuter(CLaneOuter* out, const CDynamicMultivector<double, B>& outer, bool involuteOuter,
                              int (*involution)(std::uint32_t), const CLaneInner<B::AlgebraDim>& in,
                              bool broadcastFirst) {
    using Lanes = CPairLaneTable<Pair, B>;
    const auto& signs = broadcastFirst ? Lanes::innerFirst : Lanes::outerFirst;
    std::uint32_t count = 0;
    for (const auto& [o, c] : outer.coefficients) {
        const double v = involuteOuter ? Arith::ApplySign(involution(o), c) : c;
        const bool odd = (o & 1u) != 0;
        out[count++] = {_mm_set1_pd(v),
                        signs[o].data(),
                        Lanes::pass[o].data(),
                        odd ? in.swapped : in.value,
                        odd ? in.storedSwapped : in.stored,
                        o >> 1};
    }
    return count;
}

// AccumulateLanes with its flags fixed: the zero test and pinned operands
// unless every term is kept, pinned operands then only when asked.
template <class Pair, class B>
std::uint32_t RunLanes(double* sum, const CLaneOuter* out, std::uint32_t count, double precision, bool broadcastFirst,
                       bool full, bool everyTermKept, bool pin) {
    using Yes = std::true_type;
    using No = std::false_type;
    auto run = [&](auto broadcast, auto innerFull, auto testZero, auto pinned) {
        return AccumulateLanes<B::AlgebraDim, decltype(broadcast)::value, decltype(innerFull)::value,
                               std::is_same_v<Pair, GeometricPair>, decltype(testZero)::value, decltype(pinned)::value>(
            sum, out, count, precision);
    };
    auto shaped = [&](auto testZero, auto pinned) {
        if (broadcastFirst) return full ? run(Yes{}, Yes{}, testZero, pinned) : run(Yes{}, No{}, testZero, pinned);
        return full ? run(No{}, Yes{}, testZero, pinned) : run(No{}, No{}, testZero, pinned);
    };
    if (!everyTermKept) return shaped(Yes{}, Yes{});
    return pin ? shaped(No{}, Yes{}) : shaped(No{}, No{});
}

// The blades that receive a term when no term is skipped, by the rules alone.
template <class Pair, class B>
std::uint32_t BladesWithTerms(const CDynamicMultivector<double, B>& outer, const CDynamicMultivector<double, B>& inner,
                              bool full) {
    using Table = CPairTable<Pair, B>;
    std::uint32_t seen = 0;
    if (full) {
        for (const auto& entry : outer.coefficients) seen |= Table::pass[entry.first];
    } else {
        const std::uint32_t innerBits = BladeBits(inner);
        for (const auto& entry : outer.coefficients)
            seen |= Table::pass[entry.first] & XorPermute<B>(innerBits, entry.first);
    }
    return seen;
}

template <class Pair, class B>
void AddLaneTerms(CTermSink<double, B>& sink, const CDynamicMultivector<double, B>& outer, bool involuteOuter,
                  int (*involution)(std::uint32_t), const CDynamicMultivector<double, B>& inner, bool broadcastFirst,
                  double precision) {
    constexpr std::uint32_t D = B::AlgebraDim;
    const bool full = inner.coefficients.size() == D;
    CLaneInner<D> in;
    LayOutLaneInner(in, inner, full);
    CLaneOuter out[D];
    const std::uint32_t count = LayOutLaneOuter<Pair>(out, outer, involuteOuter, involution, in, broadcastFirst);

    // When no product of two stored magnitudes can come out at or below the
    // precision (rounding is monotonic, NaN is always kept), no term is
    // skipped: the zero test is left out and the blades that receive terms
    // follow from the rules alone.
    //
    // Without a NaN among the operands such terms are never NaN (no factor is
    // 0 or NaN), so no sum or product meets two NaN and the operand order of
    // the instructions need not be pinned.
    const CMagnitudes outerMagnitudes = SmallestMagnitude(outer), innerMagnitudes = SmallestMagnitude(inner);
    const bool everyTermKept = outerMagnitudes.smallest * innerMagnitudes.smallest > precision;
    const bool pin = outerMagnitudes.hasNaN || innerMagnitudes.hasNaN;
    std::uint32_t seen = RunLanes<Pair, B>(sink.sum, out, count, precision, broadcastFirst, full, everyTermKept, pin);
    if (everyTermKept) seen |= BladesWithTerms<Pair>(outer, inner, full);
    sink.stored |= seen;
}
#endif

// The one product kernel. With fa alone the involution is applied to each
// entry of a before its inner loop; with fb alone b becomes the outer loop
// and each of its entries is involuted the same way. With both flags the
// kernel forms b * a and involutes the result at the end, since either
// involution reverses the order of factors: inv(b a) = inv(a) inv(b).
//
// Every result blade receives its terms in the order of the outer loop, so
// the inner loop may run over the blades in any order (the lane form runs
// over all of them at once).
template <class Pair, EInvolution Inv, class T, class B>
void Product(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool fa,
             const CDynamicMultivector<T, B>& b, bool fb) {
    assert(IsDistinct(result, a, b));
    CTermSink<T, B> sink(result);
    if (a.coefficients.empty() || b.coefficients.empty()) {
        sink.WriteTo(result);
        return;
    }

    // a outer unless fb; the term is inner * (+-outer), or outer * (+-inner)
    // when only fb is set; the sign is that of e_outer e_inner, or of
    // e_inner e_outer when only fb is set.
    const bool outerIsA = !fb;
    const CDynamicMultivector<T, B>& outer = outerIsA ? a : b;
    const CDynamicMultivector<T, B>& inner = outerIsA ? b : a;
    const bool involuteOuter = outerIsA ? fa : !fa;
    const bool broadcastFirst = fb && !fa;
    constexpr auto involution = [](std::uint32_t id) { return InvolutionSign<B>(Inv, id); };

    bool done = false;
    if (HasOnlyBlades(a) && HasOnlyBlades(b)) {
#if VEK_GA_HAS_SSE2_LANES
        if constexpr (std::is_same_v<T, double>) {
            if (result.precision >= 0.0 && UseLanes<B>(outer.coefficients.size(), inner.coefficients.size())) {
                AddLaneTerms<Pair>(sink, outer, involuteOuter, +involution, inner, broadcastFirst, result.precision);
                done = true;
            }
        }
#endif
        if (!done) {
            // The sink's state in locals, so that the compiler keeps them in
            // registers across the stores into the sums.
            using Table = CPairTable<Pair, B>;
            const auto& signs = broadcastFirst ? Table::innerFirst : Table::outerFirst;
            const CValuePrecision<T> precision{result.precision};
            T* const sum = sink.sum;
            std::uint32_t stored = sink.stored;
            for (const auto& [o, vo] : outer.coefficients) {
                const T x = involuteOuter ? Arith::ApplySign(involution(o), vo) : vo;
                const std::uint32_t pass = Table::pass[o];
                const std::uint32_t sign = signs[o];
                for (const auto& [n, y] : inner.coefficients) {
                    const std::uint32_t k = o ^ n;
                    if (!((pass >> k) & 1u)) continue;
                    const int s = int((sign >> k) & 1u);
                    const T t =
                        broadcastFirst ? Arith::Mul(x, Arith::ApplySign(s, y)) : Arith::Mul(y, Arith::ApplySign(s, x));
                    if (precision.IsZero(t)) continue;
                    sum[k] = Arith::Add(t, sum[k]);
                    stored |= std::uint32_t(1) << k;
                }
            }
            sink.stored = stored;
            done = true;
        }
    } else {
        // Ids beyond the algebra: the pair rules applied as they are.
        int s = 0;
        std::uint32_t k = 0;
        for (const auto& [o, vo] : outer.coefficients) {
            const T x = involuteOuter ? Arith::ApplySign(involution(o), vo) : vo;
            for (const auto& [n, y] : inner.coefficients) {
                if (broadcastFirst) {
                    if (Pair::template Apply<B>(s, k, n, o)) sink.Add(k, Arith::Mul(x, Arith::ApplySign(s, y)));
                } else {
                    if (Pair::template Apply<B>(s, k, o, n)) sink.Add(k, Arith::Mul(y, Arith::ApplySign(s, x)));
                }
            }
        }
    }
    sink.WriteTo(result);
    if (fa && fb)
        for (auto& [id, c] : result.coefficients) c = Arith::ApplySign(involution(id), c);
}

}  // namespace detail

template <class T, class B>
void GeometricProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a,
                      const CDynamicMultivector<T, B>& b) {
    detail::Product<detail::GeometricPair, EInvolution::Identity>(result, a, false, b, false);
}

template <class T, class B>
void InnerProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a,
                  const CDynamicMultivector<T, B>& b) {
    detail::Product<detail::InnerPair, EInvolution::Identity>(result, a, false, b, false);
}

template <class T, class B>
void OuterProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a,
                  const CDynamicMultivector<T, B>& b) {
    detail::Product<detail::OuterPair, EInvolution::Identity>(result, a, false, b, false);
}

template <class T, class B>
void GeometricProductRev(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool revA,
                         const CDynamicMultivector<T, B>& b, bool revB) {
    detail::Product<detail::GeometricPair, EInvolution::Reverse>(result, a, revA, b, revB);
}

template <class T, class B>
void InnerProductRev(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool revA,
                     const CDynamicMultivector<T, B>& b, bool revB) {
    detail::Product<detail::InnerPair, EInvolution::Reverse>(result, a, revA, b, revB);
}

template <class T, class B>
void OuterProductRev(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool revA,
                     const CDynamicMultivector<T, B>& b, bool revB) {
    detail::Product<detail::OuterPair, EInvolution::Reverse>(result, a, revA, b, revB);
}

template <class T, class B>
void GeometricProductConj(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool conjA,
                          const CDynamicMultivector<T, B>& b, bool conjB) {
    detail::Product<detail::GeometricPair, EInvolution::Conjugate>(result, a, conjA, b, conjB);
}

template <class T, class B>
void InnerProductConj(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool conjA,
                      const CDynamicMultivector<T, B>& b, bool conjB) {
    detail::Product<detail::InnerPair, EInvolution::Conjugate>(result, a, conjA, b, conjB);
}

template <class T, class B>
void OuterProductConj(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool conjA,
                      const CDynamicMultivector<T, B>& b, bool conjB) {
    detail::Product<detail::OuterPair, EInvolution::Conjugate>(result, a, conjA, b, conjB);
}

// Scalar part of a b: sum over the ids stored in both of x y e_k e_k, whose
// sign is the conjugate sign of k. No tolerance test.
template <class T, class B>
T ScalarProduct(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    T sum = T(0);
    // Both maps are ordered: one walk finds the shared ids in a's order.
    auto it = b.coefficients.begin();
    const auto last = b.coefficients.end();
    for (const auto& [k, x] : a.coefficients) {
        while (it != last && it->first < k) ++it;
        if (it == last) break;
        if (it->first != k) continue;
        const T xy = Arith::Mul(x, it->second);
        sum = B::ConjugateSign(k) ? Arith::Sub(sum, xy) : Arith::Add(sum, xy);
    }
    return sum;
}

}  // namespace Vek::GA

// Product kernels and involutions on inputs Python cannot build: a result that
// already holds entries, and precisions other than the default.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>

#include "ga/blade.h"
#include "ga/builds.h"
#include "ga/involutions.h"
#include "ga/multivector.h"
#include "ga/products.h"
#include "ga/versor.h"

using namespace Vek::GA;
using namespace Vek::GA::Builds;

namespace {

template <class MV>
MV Make(std::map<std::uint32_t, typename MV::Scalar> coeffs) {
    MV m;
    for (const auto& [id, c] : coeffs) m.coefficients.emplace(id, c);
    return m;
}

// The kernel written the plain way: map lookups only, loops as documented.
enum class Kind { GP, IP, OP };

template <class MV>
bool PairRule(Kind kind, int& s, std::uint32_t& k, std::uint32_t i, std::uint32_t j) {
    using B = typename MV::Blade;
    if (kind == Kind::IP) return detail::InnerPair::Apply<B>(s, k, i, j);
    if (kind == Kind::OP) return detail::OuterPair::Apply<B>(s, k, i, j);
    k = i ^ j;
    s = B::ReorderSign(i, j) ^ B::MetricSign(i, j);
    return true;
}

template <class MV>
void PlainKernel(Kind kind, bool conj, MV& r, const MV& a, bool fa, const MV& b, bool fb) {
    using B = typename MV::Blade;
    using T = typename MV::Scalar;
    auto inv = [&](std::uint32_t id) { return conj ? B::ConjugateSign(id) : B::ReverseSign(id); };
    auto add = [&](std::uint32_t k, T t) {
        if (r.IsZero(t)) return;
        auto it = r.coefficients.find(k);
        if (it != r.coefficients.end())
            it->second = Arith::Add(t, it->second);
        else
            r.coefficients.emplace(k, t);
    };
    for (auto& e : r.coefficients) e.second = T(0);
    if (a.coefficients.empty() || b.coefficients.empty()) return;
    int s = 0;
    std::uint32_t k = 0;
    if (!fb) {
        for (auto [i, x] : a.coefficients) {
            if (fa && inv(i)) x = Arith::Neg(x);
            for (auto [j, y] : b.coefficients)
                if (PairRule<MV>(kind, s, k, i, j)) add(k, Arith::Mul(y, s ? Arith::Neg(x) : x));
        }
    } else if (!fa) {
        for (auto [j, y] : b.coefficients) {
            if (inv(j)) y = Arith::Neg(y);
            for (auto [i, x] : a.coefficients)
                if (PairRule<MV>(kind, s, k, i, j)) add(k, Arith::Mul(y, s ? Arith::Neg(x) : x));
        }
    } else {
        for (auto [j, y] : b.coefficients)
            for (auto [i, x] : a.coefficients)
                if (PairRule<MV>(kind, s, k, j, i)) add(k, Arith::Mul(x, s ? Arith::Neg(y) : y));
        for (auto& [id, c] : r.coefficients)
            if (inv(id)) c = Arith::Neg(c);
    }
}

template <class MV>
void LibraryKernel(Kind kind, bool conj, MV& r, const MV& a, bool fa, const MV& b, bool fb) {
    switch (kind) {
        case Kind::GP: return conj ? GeometricProductConj(r, a, fa, b, fb) : GeometricProductRev(r, a, fa, b, fb);
        case Kind::IP: return conj ? InnerProductConj(r, a, fa, b, fb) : InnerProductRev(r, a, fa, b, fb);
        case Kind::OP: return conj ? OuterProductConj(r, a, fa, b, fb) : OuterProductRev(r, a, fa, b, fb);
    }
}

// Bit patterns, so that signed zeros and NaN compare exactly.
template <class MV>
std::map<std::uint32_t, std::uint64_t> Bits(const MV& m) {
    std::map<std::uint32_t, std::uint64_t> out;
    for (const auto& [id, c] : m.coefficients) {
        std::uint64_t u = 0;
        std::memcpy(&u, &c, sizeof u);
        out[id] = u;
    }
    return out;
}

template <class MV>
void ExpectSameAsPlainKernel(const MV& a, const MV& b, const MV& start) {
    for (Kind kind : {Kind::GP, Kind::IP, Kind::OP})
        for (bool conj : {false, true})
            for (bool fa : {false, true})
                for (bool fb : {false, true}) {
                    MV want = start, got = start;
                    PlainKernel(kind, conj, want, a, fa, b, fb);
                    LibraryKernel(kind, conj, got, a, fa, b, fb);
                    ASSERT_EQ(Bits(got), Bits(want)) << int(kind) << conj << fa << fb;
                }
}

template <class MV>
MV Random(std::mt19937& g, std::uint32_t idLimit, unsigned count) {
    MV m;
    std::uniform_int_distribution<std::uint32_t> id(0, idLimit - 1);
    std::uniform_real_distribution<double> value(-3, 3);
    for (unsigned n = 0; n < count; ++n) m.coefficients[id(g)] = typename MV::Scalar(value(g) * 1000);
    return m;
}
}  // namespace

// The kernels cache result entries and copy the inner operand; the sums must
// come out bit for bit as the plain loops give them.
TEST(ProductKernels, BitIdenticalToThePlainLoops) {
    std::mt19937 g(42);
    for (int round = 0; round < 50; ++round) {
        const unsigned na = round % 17, nb = (round * 7) % 20;
        ExpectSameAsPlainKernel(Random<E4M8Real>(g, 16, na), Random<E4M8Real>(g, 16, nb),
                                Random<E4M8Real>(g, 16, round % 4));
        ExpectSameAsPlainKernel(Random<E3M0Whole>(g, 8, na), Random<E3M0Whole>(g, 8, nb), E3M0Whole{});
    }
    // Tiny terms, cancellation, NaN and signed zeros.
    const E4M8Real odd = Make<E4M8Real>({{0, -0.0}, {1, 1e-7}, {2, std::nan("")}, {3, 1e-7}, {8, -1e-7}});
    ExpectSameAsPlainKernel(odd, odd, Make<E4M8Real>({{5, 1.0}}));
    // Ids beyond the algebra and more entries than it has blades: the rules give
    // some sign for them, but the kernel must stay well-defined.
    ExpectSameAsPlainKernel(Random<E4M8Real>(g, 64, 40), Random<E4M8Real>(g, 64, 30), Random<E4M8Real>(g, 64, 5));
}

TEST(ProductKernels, ExistingResultEntriesAreZeroedAndKept) {
    const E4M0Real e0 = Make<E4M0Real>({{1, 1.0}});
    E4M0Real r = Make<E4M0Real>({{1, 5.0}, {6, 7.0}});
    GeometricProduct(r, e0, e0);
    EXPECT_EQ(r.coefficients, (E4M0Real::Map{{0u, 1.0}, {1u, 0.0}, {6u, 0.0}}));

    // An empty operand only zeroes the result, whatever the flags.
    r = Make<E4M0Real>({{6, 7.0}});
    GeometricProductRev(r, E4M0Real{}, true, e0, true);
    EXPECT_EQ(r.coefficients, (E4M0Real::Map{{6u, 0.0}}));
    EXPECT_FALSE(std::signbit(r.coefficients.at(6)));
}

TEST(ProductKernels, BothFlagsInvoluteEveryStoredEntry) {
    // rev(b a) with b a = e_0 e_1 e_2 (id 7); the stale entry 3 is negated as well.
    const E4M0Real a = Make<E4M0Real>({{3, 2.0}});
    const E4M0Real b = Make<E4M0Real>({{4, 3.0}});
    E4M0Real r = Make<E4M0Real>({{3, 9.0}});
    GeometricProductRev(r, a, true, b, true);
    EXPECT_EQ(r.coefficients.at(7), -6.0);
    EXPECT_EQ(r.coefficients.at(3), 0.0);
    EXPECT_TRUE(std::signbit(r.coefficients.at(3)));
}

TEST(ProductKernels, TermsAreTestedAgainstTheResultPrecision) {
    const E4M0Real a = Make<E4M0Real>({{1, 1e-7}});
    E4M0Real r;
    GeometricProduct(r, a, a);
    EXPECT_TRUE(r.coefficients.empty());
    r.precision = 0.0;
    GeometricProduct(r, a, a);
    EXPECT_EQ(r.coefficients.size(), 1u);
}

TEST(Involutions, VersorProductTestsFirstProductAgainstVersorPrecision) {
    // V X holds 1e-13 e_1 terms: dropped at V's default precision even when the
    // result would keep them.
    const E4M0Real v = Make<E4M0Real>({{0, 1e-6}});
    const E4M0Real x = Make<E4M0Real>({{1, 1e-7}});
    E4M0Real r;
    r.precision = 0.0;
    VersorProduct(r, v, x);
    EXPECT_TRUE(r.coefficients.empty());

    E4M0Real v0 = v;
    v0.precision = 0.0;
    VersorProduct(r, v0, x);
    ASSERT_EQ(r.coefficients.size(), 1u);
    EXPECT_DOUBLE_EQ(r.coefficients.at(1), 1e-19);
}

TEST(Involutions, DualTakesOperandPrecisionAndReplacesEntries) {
    E4M0Real a = Make<E4M0Real>({{0, 1.0}});
    a.precision = 0.5;
    E4M0Real r = Make<E4M0Real>({{1, 3.0}});
    GetDual(r, a);
    EXPECT_EQ(r.precision, 0.5);
    EXPECT_EQ(r.coefficients, (E4M0Real::Map{{15u, 1.0}}));
    GetLeftDual(r, a);
    EXPECT_EQ(r.coefficients, (E4M0Real::Map{{15u, 1.0}}));
    EXPECT_EQ(GetComplement(a).precision, 0.5);
    EXPECT_EQ(GetGradeProjection(a, 0).precision, 0.5);
}

TEST(ProductKernels, IntegerArithmeticWraps) {
    // Run under the sanitizer build: no signed overflow may occur.
    const E3M0Whole a = Make<E3M0Whole>({{0, LONG_MIN}, {1, LONG_MAX}, {3, LONG_MIN}});
    E3M0Whole r;
    GeometricProduct(r, a, a);
    GeometricProductConj(r, a, true, a, true);
    InnerProductRev(r, a, true, a, false);
    OuterProductConj(r, a, false, a, true);
    const E3M0Whole big = Make<E3M0Whole>({{1, 1L << 62}});
    r = E3M0Whole{};
    GeometricProduct(r, big, big);  // 2^124 wraps to 0 and is dropped
    EXPECT_TRUE(r.coefficients.empty());
    const E3M0Whole m = Make<E3M0Whole>({{3, LONG_MIN}});
    EXPECT_EQ(GetReverse(m).coefficients.at(3), LONG_MIN);  // -LONG_MIN wraps to itself
    EXPECT_EQ(ScalarProduct(m, m), 0);                      // -(2^126) wraps to 0
}

// Product kernels and involutions on inputs Python cannot build: a result that
// already holds entries, and precisions other than the default. Their bits
// against the reference kernels are checked in test_bit_identity.cpp.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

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

}  // namespace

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

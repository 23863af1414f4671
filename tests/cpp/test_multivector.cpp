// Multivector members and the error-text helpers that Python cannot reach directly.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <new>

#include "error_text.h"
#include "ga/blade.h"
#include "ga/builds.h"
#include "ga/errors.h"
#include "ga/involutions.h"
#include "ga/multivector.h"

using namespace Vek::GA;
using namespace Vek::GA::Builds;

// MakeErrorText joins site name, line and message as "site, line N: message". Wrapped runs the
// callable, and on failure the inner text comes first, then a newline and the wrapping site's own
// line.
TEST(Errors, TextAndChain) {
    EXPECT_EQ(MakeErrorText("TriangularBackSub", 258, "Column dimension higher than row dimension."),
              "TriangularBackSub, line 258: Column dimension higher than row dimension.");
    EXPECT_EQ(ErrorText([] { Wrapped(ErrorSites::InverseBlade, [] { Fail(ErrorSites::InverseBladeZero); }); }),
              "InverseBlade, line 70: Blade is not invertible: IP(A, reverse(A)) is zero\n"
              "InverseBlade, line 79: Error computing blade inverse");
    // Any standard exception is wrapped into a runtime error.
    EXPECT_EQ(ErrorText([] { Wrapped(ErrorSites::SetSize, []() -> int { throw std::bad_alloc(); }); }),
              std::string(std::bad_alloc().what()) + "\nSetSize, line 148: Error resizing matrix");
    // On success Wrapped hands back the callable's return value unchanged.
    EXPECT_EQ(Wrapped(ErrorSites::SetSize, [] { return 7; }), 7);
}

TEST(Precision, DefaultsAndZeroTest) {
    Vek::CValuePrecision<double> d;
    Vek::CValuePrecision<long> i;
    // The double default tolerance is 1e-12 and the integer one is 0, so for long only an exact
    // zero counts as zero.
    EXPECT_EQ(d.precision, 1e-12);
    EXPECT_EQ(i.precision, 0);
    // The bound is inclusive: a magnitude of exactly 1e-12 still counts as zero.
    EXPECT_TRUE(d.IsZero(1e-12) && d.IsZero(-1e-12) && d.IsZero(5e-13));
    // Just above the bound is not zero, and a NaN never counts as zero.
    EXPECT_FALSE(d.IsZero(1.5e-12) || d.IsZero(std::nan("")));
    EXPECT_TRUE(i.IsZero(0));
    EXPECT_FALSE(i.IsZero(1) || i.IsZero(-1));
}

TEST(ValueFormat, AllSix) {
    // Each string is the printf conversion for its type, and float and double share %g.
    EXPECT_EQ(Vek::ValueFormatString<int>(), "%d");
    EXPECT_EQ(Vek::ValueFormatString<unsigned int>(), "%u");
    EXPECT_EQ(Vek::ValueFormatString<float>(), "%g");
    EXPECT_EQ(Vek::ValueFormatString<double>(), "%g");
    EXPECT_EQ(Vek::ValueFormatString<long>(), "%ld");
    EXPECT_EQ(Vek::ValueFormatString<unsigned long>(), "%lu");
}

TEST(Multivector, GetValue) {
    E4M0Real a;
    // Indexing the coefficient map inserts id 3 if it is absent.
    a.coefficients[3] = 2.5;
    EXPECT_EQ(a.GetValue(3), 2.5);
    // Id 4 is a valid blade id in four dimensions but is not stored here. GetValue reports it as
    // an invalid blade index instead of returning zero.
    EXPECT_EQ(ErrorText([&] { a.GetValue(4); }), "GetValue, line 266: Invalid blade index");
}

TEST(Multivector, PlusSkipsNearZeroTermsOfB) {
    E4M0Real a, b;
    a.coefficients = {{1u, 1.0}};
    b.coefficients = {{1u, -1.0}, {2u, 5e-13}, {4u, 2.0}};
    // Terms of b within precision (5e-13) are skipped. The exact cancellation 1 + (-1) still keeps
    // key 1 with 0.0, because only b's terms are tested and the sum is not.
    E4M0Real sum = a + b;
    EXPECT_EQ(sum.coefficients, (E4M0Real::Map{{1u, 0.0}, {4u, 2.0}}));
    // Subtraction skips the same near-zero term of b: 1 - (-1) = 2 and 0 - 2 = -2.
    E4M0Real diff = a - b;
    EXPECT_EQ(diff.coefficients, (E4M0Real::Map{{1u, 2.0}, {4u, -2.0}}));
    // The operands are left as they were.
    EXPECT_EQ(a.coefficients, (E4M0Real::Map{{1u, 1.0}}));
}

TEST(Multivector, DivisionDouble) {
    E4M0Real a;
    a.coefficients = {{1u, 1.0}, {2u, 0.0}};
    // Division by 0.0 follows IEEE rules: 1/0 is infinite and 0/0 is NaN, and every stored key
    // stays.
    E4M0Real q = a / 0.0;
    EXPECT_TRUE(std::isinf(q.coefficients[1]));
    EXPECT_TRUE(std::isnan(q.coefficients[2]));
    EXPECT_EQ(q.coefficients.size(), 2u);
}

TEST(Multivector, DivisionInteger) {
    E3M0Whole a;
    a.coefficients = {{1u, 7}, {2u, -7}, {3u, LONG_MIN}};
    E3M0Whole q = a / 2L;
    // Integer division truncates toward zero, so 7/2 is 3 and -7/2 is -3.
    EXPECT_EQ(q.coefficients, (E3M0Whole::Map{{1u, 3}, {2u, -3}, {3u, LONG_MIN / 2}}));
    // The most negative value divided by -1 wraps to itself instead of trapping.
    E3M0Whole n = a / -1L;
    EXPECT_EQ(n.coefficients[3], LONG_MIN);
    EXPECT_EQ(n.coefficients[1], -7);
    // Division by zero raises the "integer division by zero" text, followed by the operator/
    // site's line.
    EXPECT_EQ(ErrorText([&] { (void)(a / 0L); }),
              "integer division by zero\n"
              "operator/, line 1255: Error evaluating division of multivector by scalar");
}

TEST(Multivector, MagnitudeAndWrap) {
    E4M0Real a;
    a.coefficients = {{1u, 3.0}, {2u, 4.0}};
    // Magnitude is the square root of the sum of squares: sqrt(9 + 16) = 5, and an empty
    // multivector gives 0.
    EXPECT_EQ(a.Magnitude(), 5.0);
    EXPECT_EQ(E4M0Real().Magnitude(), 0.0);
    E3M0Whole b;
    b.coefficients = {{1u, 1}, {2u, 1}};
    // For long the root of 1 + 1 = 2 comes out as 1.
    EXPECT_EQ(b.Magnitude(), 1);
    // Sums past the 64-bit range wrap instead of being undefined.
    E3M0Whole big;
    big.coefficients = {{1u, LONG_MAX}};
    E3M0Whole sum = big + big;
    // LONG_MAX + LONG_MAX is 2^64 - 2, which wraps to -2.
    EXPECT_EQ(sum.coefficients[1], -2);
    // (2^63 - 1)^2 = 2^126 - 2^64 + 1, which is 1 modulo 2^64.
    EXPECT_EQ(big.SumOfSquares(), 1);
}

TEST(Multivector, PruneKeepsOrderAndNaN) {
    E4M0Real a;
    a.coefficients = {{0u, 1e-12}, {1u, std::nan("")}, {2u, -3.0}, {5u, -1e-13}};
    // Prune drops entries whose magnitude is within precision (1e-12 inclusive, and -1e-13), but
    // keeps NaN and -3.0 under their keys.
    a.Prune();
    ASSERT_EQ(a.coefficients.size(), 2u);
    EXPECT_TRUE(std::isnan(a.coefficients.at(1)));
    EXPECT_EQ(a.coefficients.at(2), -3.0);
}

TEST(Multivector, KernelRefusesResultThatIsItsOperand) {
    // The dual empties its result before reading the operand: with one object
    // for both it would return nothing, so debug builds stop.
    E4M0Real x;
    x.coefficients = {{1u, 2.0}};
    EXPECT_DEBUG_DEATH(GetDual(x, x), "IsDistinct");
}

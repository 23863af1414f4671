// Centred residues, scalar inverses, the modular product, solver steps and
// inverse, at the edges of the 64-bit range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "error_text.h"
#include "ga/blade.h"
#include "ga/builds.h"
#include "ga/matrix/matrix.h"
#include "ga/matrix/solve.h"
#include "ga/modular/inverse.h"
#include "ga/modular/product.h"
#include "ga/modular/residue.h"
#include "ga/modular/solve.h"
#include "ga/multivector.h"

namespace {

using namespace Vek::GA;
using namespace Vek::GA::Builds;

// The extremes of the signed 64-bit range, which most of the cases below probe.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

E3M0Whole Make(const std::vector<std::pair<std::uint32_t, std::int64_t>>& entries) {
    E3M0Whole a;
    for (const auto& [id, c] : entries) a.coefficients.emplace(id, c);
    return a;
}

std::map<std::uint32_t, std::int64_t> Entries(const E3M0Whole& a) {
    std::map<std::uint32_t, std::int64_t> out;
    for (const auto& [id, c] : a.coefficients) out.emplace(id, c);
    return out;
}

// Negating in WideInt lets |kMin| = 2^63 fit as an unsigned magnitude.
WideUInt Magnitude(std::int64_t m) { return m < 0 ? WideUInt(-WideInt(m)) : WideUInt(m); }

// r is the centred residue of x modulo |m| >= 1: congruent, and in (-|m|/2, |m|/2].
bool IsCenteredResidue(std::int64_t r, WideInt x, std::int64_t m) {
    const WideInt M = WideInt(Magnitude(m));
    // Congruence is checked in wide arithmetic. The bound 2r in (-M, M] allows +M/2 for an even M
    // but not -M/2.
    return (x - r) % M == 0 && 2 * WideInt(r) > -M && 2 * WideInt(r) <= M;
}

TEST(CenteredResidue, Table) {
    struct Case {
        std::int64_t x, m, want;
    };
    const Case cases[] = {
        {4, 7, -3},
        {-4, 7, 3},
        {3, 7, 3},
        {-3, 7, -3},
        {7, 7, 0},
        {-14, 7, 0},
        {4, 8, 4},
        {-4, 8, 4},
        {5, 8, -3},
        {-5, 8, 3},
        {1, 2, 1},
        {-1, 2, 1},
        {12345, 1, 0},
        {kMin, 1, 0},
        {kMin, 2, 0},
        {kMax, 2, 1},
        {kMin, 7, -1},
        {kMax, 7, 0},
        {4, -7, -3},
        {-4, -8, 4},
        {kMin, -1, 0},
        {5, 0, 5},
        {kMin, 0, kMin},
        // |m| = 2^63 itself: half of it stays positive.
        {kMin, kMin, 0},
        {std::int64_t(1) << 62, kMin, std::int64_t(1) << 62},
        {-(std::int64_t(1) << 62), kMin, std::int64_t(1) << 62},
        {kMax, kMin, -1},
    };
    // Modulo 7 the range is -3 to 3, so 4 maps to -3. Modulo 8 it is -3 to 4, so -4 maps to 4. A
    // negative m acts as |m|, and m = 0 returns x unchanged. Since 2^63 = 8^21 is 1 modulo 7, kMin
    // maps to -1 there.
    for (const Case& c : cases) EXPECT_EQ(CenteredResidue(c.x, c.m), c.want) << c.x << " mod " << c.m;
}

TEST(CenteredResidue, CongruentAndCentredAtTheExtremes) {
    const std::int64_t xs[] = {kMin, kMin + 1, -4294967296, -4294967295, -2147483648, -3,       -1,
                               0,    1,        2,           2147483647,  4294967295,  kMax - 1, kMax};
    const std::int64_t ms[] = {1, 2, 3, 4, 5, 6, 2147483648, 4294967291, 4294967295, kMax, -1, -6, -kMax, kMin};
    // Every x is paired with every m, including -kMax and kMin, whose magnitude 2^63 is outside
    // the signed range.
    for (std::int64_t m : ms)
        for (std::int64_t x : xs) EXPECT_TRUE(IsCenteredResidue(CenteredResidue(x, m), x, m)) << x << " mod " << m;
}

TEST(ModInverse, Table) {
    struct Case {
        std::int64_t a, m, want;
    };
    const Case cases[] = {
        {3, 7, -2},
        {2, 7, -3},
        {5, 7, 3},
        {4, 8, 0},
        {6, 9, 0},
        {0, 7, 0},
        {7, 7, 0},
        {1, 2, 1},
        {-1, 2, 1},
        {3, 11, 4},
        {-3, 11, -4},
        {10, 7, -2},
        {kMin, 7, -1},
        {kMax, 7, 0},
        {kMin, 2, 0},
        // Moduli of 0 and below have no inverse but for +-1.
        {3, -7, 0},
        {1, -7, 1},
        {-1, -7, -1},
        {5, 0, 0},
        {-5, 0, 0},
        {1, 0, 1},
        {3, kMin, 0},
        // 2 (-2^62 + 1) = 1 - (2^63 - 1): the Euclid steps pass 64 bits here.
        {2, kMax, -(std::int64_t(1) << 62) + 1},
    };
    // The result is the centred inverse, or 0 when there is none. 3 * -2 = -6 is 1 modulo 7, so 3
    // gives -2. 4 modulo 8 shares the factor 4, so it gives 0. kMin is -1 modulo 7 and is its own
    // inverse.
    for (const Case& c : cases) EXPECT_EQ(ModInverse(c.a, c.m), c.want) << c.a << " mod " << c.m;
    for (std::int64_t a : {kMin, std::int64_t(-5), std::int64_t(0), std::int64_t(1), kMax})
        EXPECT_EQ(ModInverse(a, 1), 0) << a;
}

TEST(ModInverse, ExactlyTheUnitsOfSmallModuli) {
    for (std::int64_t m = 1; m <= 60; ++m) {
        for (std::int64_t a = -130; a <= 130; ++a) {
            const std::int64_t inverse = ModInverse(a, m);
            // % truncates toward zero, so the residue is pushed back into [0, m): a = -3, m = 7
            // gives -3 + 7 = 4.
            const std::int64_t x = ((a % m) + m) % m;
            // A zero result is expected exactly when m is 1 or a has a factor in common with m.
            // Every other a must get a centred inverse with a * inverse equal to 1 modulo m.
            if (m == 1 || std::gcd(x, m) != 1) {
                EXPECT_EQ(inverse, 0) << a << " mod " << m;
                continue;
            }
            EXPECT_TRUE(IsCenteredResidue(inverse, inverse, m)) << a << " mod " << m;
            EXPECT_EQ(((a * inverse - 1) % m + m) % m, 0) << a << " mod " << m;
        }
    }
}

TEST(ModInverse, LargeModuli) {
    // 2^61 - 1 is prime; 2^32 - 5 the largest prime a modulus from Python can be.
    for (std::int64_t m : {(std::int64_t(1) << 61) - 1, std::int64_t(4294967291)}) {
        for (std::int64_t a : {kMin, kMax, std::int64_t(-2), std::int64_t(3), std::int64_t(123456789123456789), m - 1,
                               m / 2, m / 2 + 1}) {
            const std::int64_t inverse = ModInverse(a, m);
            ASSERT_NE(inverse, 0) << a << " mod " << m;
            EXPECT_TRUE(IsCenteredResidue(inverse, inverse, m));
            // The product is checked in WideInt, because a residue times an inverse near 2^61
            // exceeds 64 bits.
            EXPECT_EQ((WideInt(CenteredResidue(a, m)) * inverse - 1) % m, 0) << a << " mod " << m;
        }
    }
    // 2^32 - 1 = 3 * 5 * 17 * 257 * 65537.
    EXPECT_EQ(ModInverse(257 * 7, 4294967295), 0);
    EXPECT_NE(ModInverse(7, 4294967295), 0);
}

TEST(GeometricProductMod, ExactForEveryCoefficient) {
    // (e0 e1)^2 = -1: each term negates, and |-2^63| times 2^63 passes 64 bits.
    const std::int64_t values[] = {kMin, kMin + 1, -3, 5, kMax};
    const std::int64_t moduli[] = {2, 7, 4294967291, 4294967295};
    for (std::int64_t m : moduli)
        for (std::int64_t x : values)
            for (std::int64_t y : values) {
                E3M0Whole r;
                // Both factors hold only id 3, so the result can only be a scalar, which
                // GetValue(0) reads.
                GeometricProductMod(r, Make({{3, x}}), Make({{3, y}}), m, m);
                const WideInt exact = -WideInt(x) * WideInt(y);
                // A reduced product of 0 must leave the empty result without any entry.
                const std::int64_t want = std::int64_t(exact % m);
                ASSERT_EQ(r.coefficients.size(), want == 0 ? 0u : 1u);
                if (want != 0) {
                    EXPECT_TRUE(IsCenteredResidue(r.GetValue(0), exact, m)) << x << " " << y << " " << m;
                }
            }
}

TEST(GeometricProductMod, ResultEntriesZeroedAndSumsKeptAtZero) {
    E3M0Whole r;
    r.coefficients.emplace(5u, 9);
    // (1 + e0)(3 - 3 e0) = 3 - 3 e0 + 3 e0 - 3: both blades cancel.
    GeometricProductMod(r, Make({{0, 1}, {1, 1}}), Make({{0, 3}, {1, -3}}), 7, 7);
    // The entry already stored at id 5 is set to 0 and not removed. The cancelling sums at ids 0
    // and 1 are stored as 0 rather than dropped.
    EXPECT_EQ(Entries(r), (std::map<std::uint32_t, std::int64_t>{{0, 0}, {1, 0}, {5, 0}}));

    E3M0Whole empty;
    // With an empty factor no term is added, but the stored entries stay, each set to 0.
    GeometricProductMod(r, empty, Make({{0, 1}}), 7, 7);
    EXPECT_EQ(Entries(r), (std::map<std::uint32_t, std::int64_t>{{0, 0}, {1, 0}, {5, 0}}));

    // 3 e0 * 5 e0 = 15 = 1 modulo 7; a term of 14 is dropped before it lands.
    E3M0Whole s;
    // The coefficient 7 at id 2 is 0 modulo 7, so its term adds nothing, and s started empty, so
    // it gains no entry for it.
    GeometricProductMod(s, Make({{1, 3}}), Make({{1, 5}, {2, 7}}), 7, 7);
    EXPECT_EQ(Entries(s), (std::map<std::uint32_t, std::int64_t>{{0, 1}}));
}

using Matrix = CMatrix<std::int64_t>;
using WideMatrix = CMatrix<WideInt>;

template <class T>
CMatrix<T> MakeMatrix(const std::vector<std::vector<T>>& rows) {
    CMatrix<T> M;
    // An empty list gives an empty matrix. Otherwise the first row sets the column count for all
    // rows.
    if (rows.empty()) return M;
    M.SetSize(rows.size(), rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) M.At(i, j) = rows[i][j];
    return M;
}

template <class T>
ESolveStatus Solve(CMatrix<T> A, CMatrix<T> Y, std::int64_t m, CMatrix<T>& X) {
    CRowPermutation perm;
    ESolveStatus s = GaussElimination(perm, A, Y, m);
    if (s != ESolveStatus::Ok) return s;
    s = TriangularBackSub(perm, A, Y, m);
    if (s != ESolveStatus::Ok) return s;
    SortRows(X, perm, Y);
    return ESolveStatus::Ok;
}

TEST(ModularSolver, SolvesWithReducedResults) {
    // [[1, 2], [3, 4]] X = [5, 6] modulo 7: X = (-4, 4.5) = (3, 1).
    Matrix X;
    ASSERT_EQ(Solve(MakeMatrix<std::int64_t>({{1, 2}, {3, 4}}), MakeMatrix<std::int64_t>({{5}, {6}}), 7, X),
              ESolveStatus::Ok);
    // Check: 1*3 + 2*1 = 5, and 3*3 + 4*1 = 13, which is 6 modulo 7.
    EXPECT_EQ(X.At(0, 0), 3);
    EXPECT_EQ(X.At(1, 0), 1);

    // Unreduced entries at the edge of the range: 2^63 - 1 = 7 and -2^63 = 5 modulo 13.
    ASSERT_EQ(
        Solve(MakeMatrix<std::int64_t>({{kMax, 0}, {0, kMin}}), MakeMatrix<std::int64_t>({{kMin}, {kMax}}), 13, X),
        ESolveStatus::Ok);
    // Modulo 13, 7 * -3 = -21 is 5 and 5 * 4 = 20 is 7, so these values solve both equations.
    EXPECT_EQ(X.At(0, 0), -3);
    EXPECT_EQ(X.At(1, 0), 4);

    // An exact 2^63 (= 1 modulo 7) in the 128-bit form.
    WideMatrix W;
    ASSERT_EQ(Solve(MakeMatrix<WideInt>({{-WideInt(kMin)}}), MakeMatrix<WideInt>({{3}}), 7, W), ESolveStatus::Ok);
    // 2^63 is 1 modulo 7, so x = 3.
    EXPECT_EQ(std::int64_t(W.At(0, 0)), 3);
}

TEST(ModularSolver, Statuses) {
    Matrix X;
    // Column 0 holds only zeros, so no pivot exists.
    EXPECT_EQ(Solve(MakeMatrix<std::int64_t>({{0, 1}, {0, 2}}), MakeMatrix<std::int64_t>({{1}, {1}}), 7, X),
              ESolveStatus::Singular);
    // Every entry of the first column is even: the determinant is too.
    EXPECT_EQ(Solve(MakeMatrix<std::int64_t>({{2, 1}, {4, 1}}), MakeMatrix<std::int64_t>({{1}, {1}}), 8, X),
              ESolveStatus::PivotNotInvertible);
    // Multiples of m count as candidates but give no pivot.
    EXPECT_EQ(Solve(MakeMatrix<std::int64_t>({{7, 1}, {kMin + 1, 1}}), MakeMatrix<std::int64_t>({{1}, {1}}), 7, X),
              ESolveStatus::PivotNotInvertible);
    // Not square: the pivot is still the larger magnitude, 4, with no inverse modulo 8.
    EXPECT_EQ(Solve(MakeMatrix<std::int64_t>({{3}, {4}, {0}}), MakeMatrix<std::int64_t>({{3}, {4}, {0}}), 8, X),
              ESolveStatus::PivotNotInvertible);
    // A single row has nothing to eliminate; back substitution finds the pivot.
    Matrix A = MakeMatrix<std::int64_t>({{3}}), Y = MakeMatrix<std::int64_t>({{1}});
    CRowPermutation perm;
    // With a single row, elimination has no rows below the pivot and never needs its inverse. The
    // pivot 3 shares a factor with 6, which back substitution then detects.
    ASSERT_EQ(GaussElimination(perm, A, Y, 6), ESolveStatus::Ok);
    EXPECT_EQ(TriangularBackSub(perm, A, Y, 6), ESolveStatus::PivotNotInvertible);

    // Spare rows must end with a right-hand side that reduces to exactly 0.
    const auto tall = MakeMatrix<std::int64_t>({{1}, {8}});
    // Row 1 is 8 times row 0, so its right-hand side reduces to 16 - 8*2 = 0. X keeps both rows,
    // and the spare one reads 0.
    ASSERT_EQ(Solve(tall, MakeMatrix<std::int64_t>({{2}, {16}}), 7, X), ESolveStatus::Ok);
    EXPECT_EQ(X.Rows(), 2u);
    EXPECT_EQ(X.At(0, 0), 2);
    EXPECT_EQ(X.At(1, 0), 0);
    // Here the spare row is left with 15 - 16 = -1, which is not 0.
    EXPECT_EQ(Solve(tall, MakeMatrix<std::int64_t>({{2}, {15}}), 7, X), ESolveStatus::Inconsistent);
}

// Elimination as it was when every pivot was the largest stored magnitude.
template <class T>
ESolveStatus MagnitudeElimination(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y, std::int64_t m) {
    // The reference pivots on the largest stored magnitude rather than on a unit. When
    // StartElimination returns false, nothing is eliminated and the status is Ok.
    if (!detail::StartElimination(perm, A, Y)) return ESolveStatus::Ok;
    const std::uint64_t rows = A.Rows(), cols = A.Cols(), n = Y.Cols();
    const std::uint64_t M = detail::UnsignedMagnitude(m);
    // There is one pivot per column, up to min(rows, cols).
    for (std::uint64_t j = 0; j < std::min(rows, cols); ++j) {
        WideUInt best = 0;
        std::uint64_t bestPos = j;
        for (std::uint64_t k = j; k < rows; ++k) {
            const WideUInt candidate = detail::UnsignedMagnitude(WideInt(A.At(perm[k], j)));
            // The comparison is strict, so among equal magnitudes the first row wins. A nonzero
            // multiple of m still counts as a candidate even though its residue is 0.
            if (candidate > best) {
                best = candidate;
                bestPos = k;
            }
        }
        if (best == 0) return ESolveStatus::Singular;
        if (bestPos != j) std::swap(perm[j], perm[bestPos]);
        const std::uint64_t p = perm[j];
        // The last pivot has no rows below it, so no inverse is needed, and a non-unit pivot there
        // reaches back substitution.
        if (j + 1 == rows) continue;
        // The inverse is taken of the pivot's centred residue, and 0 means there is none.
        const std::int64_t inverse = ModInverse(detail::CenteredResidueOf(WideInt(A.At(p, j)), M), m);
        if (inverse == 0) return ESolveStatus::PivotNotInvertible;
        for (std::uint64_t k = j + 1; k < rows; ++k) {
            const std::uint64_t r = perm[k];
            // Each lower row loses f times the pivot row. Both the factor and the new entries are
            // reduced modulo M, so the stored values stay small.
            const WideInt f = detail::CenteredResidueOf(WideInt(inverse) * WideInt(A.At(r, j)), M);
            for (std::uint64_t c = j + 1; c < cols; ++c)
                A.At(r, c) = T(detail::ResidueOfMulSub(A.At(r, c), A.At(p, c), f, M));
            for (std::uint64_t t = 0; t < n; ++t) Y.At(r, t) = T(detail::ResidueOfMulSub(Y.At(r, t), Y.At(p, t), f, M));
            // The eliminated entry is set to 0 directly rather than computed.
            A.At(r, j) = T(0);
        }
    }
    // Rows past the column count end up with zero coefficients, so any nonzero right-hand side
    // left in them is a contradiction.
    for (std::uint64_t i = cols; i < rows; ++i)
        for (std::uint64_t t = 0; t < n; ++t)
            if (Y.At(perm[i], t) != T(0)) return ESolveStatus::Inconsistent;
    return ESolveStatus::Ok;
}

struct Outcome {
    // backSub defaults to Ok, and it keeps that value when elimination fails and back substitution
    // never runs.
    ESolveStatus elimination, backSub = ESolveStatus::Ok;
    CRowPermutation perm;
    Matrix A, Y;
};

template <class Eliminate>
Outcome RunSteps(Eliminate eliminate, Matrix A, Matrix Y, std::int64_t m) {
    Outcome o;
    o.elimination = eliminate(o.perm, A, Y, m);
    if (o.elimination == ESolveStatus::Ok) o.backSub = TriangularBackSub(o.perm, A, Y, m);
    o.A = A;
    o.Y = Y;
    return o;
}

bool SameValues(const Matrix& a, const Matrix& b) {
    // Compares shape and the raw data in storage order.
    return a.Rows() == b.Rows() && a.Cols() == b.Cols() && std::equal(a.data.begin(), a.data.end(), b.data.begin());
}

// A solution is unique, so pivoting on units changes no answer the magnitude
// pivots gave; systems that are not square, and moduli below 2, take exactly
// the old steps. A square system solved now satisfies A X = Y modulo m.
TEST(ModularSolver, AgreesWithMagnitudePivotingWhereThatSolved) {
    // A fixed seed makes every trial reproducible.
    std::mt19937_64 rng(2718);
    const std::int64_t moduli[] = {-8, 0, 1, 2, 3, 4, 6, 8, 9, 10, 12, 7, 65536, 4294967291, 4294967295, kMax};
    // Entries mix small values, multiples of m, the two extremes and arbitrary 64-bit values.
    auto entry = [&](std::int64_t m) -> std::int64_t {
        switch (rng() % 4) {
            case 0: return std::int64_t(rng() % 9) - 4;
            // A multiple of m, wrapping for the largest m.
            case 1: return std::int64_t(rng() % 5 * std::uint64_t(m));
            case 2: return rng() % 2 ? kMin : kMax;
            default: return std::int64_t(rng());
        }
    };
    int newlySolved = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::int64_t m = moduli[rng() % std::size(moduli)];
        const std::uint64_t rows = 1 + rng() % 5;
        // Wider than tall fails in back substitution for both (line 258).
        const std::uint64_t cols = rng() % 4 ? rows : 1 + rng() % rows;
        Matrix A, Y;
        A.SetSize(rows, cols);
        Y.SetSize(rows, 1 + rng() % 2);
        for (auto& v : A.data) v = entry(m);
        for (auto& v : Y.data) v = entry(m);

        // Both runs receive the same A, Y and m.
        Outcome before = RunSteps([](auto&... a) { return MagnitudeElimination(a...); }, A, Y, m);
        Outcome now = RunSteps([](auto&... a) { return GaussElimination(a...); }, A, Y, m);
        const bool solvedBefore = before.elimination == ESolveStatus::Ok && before.backSub == ESolveStatus::Ok;
        // For these cases the new steps must match the reference exactly: the same statuses,
        // permutation and final matrices.
        if (rows != cols || m < 2) {
            ASSERT_EQ(now.elimination, before.elimination) << trial;
            ASSERT_EQ(now.backSub, before.backSub) << trial;
            ASSERT_EQ(now.perm, before.perm) << trial;
            ASSERT_TRUE(SameValues(now.A, before.A) && SameValues(now.Y, before.Y)) << trial;
            continue;
        }
        // When the new steps fail, the reference must have failed too.
        if (now.elimination != ESolveStatus::Ok || now.backSub != ESolveStatus::Ok) {
            ASSERT_FALSE(solvedBefore) << trial;
            continue;
        }
        Matrix X, Xbefore;
        SortRows(X, now.perm, now.Y);
        // When both solve, the unique solution means both must give the same X.
        if (solvedBefore) {
            SortRows(Xbefore, before.perm, before.Y);
            ASSERT_TRUE(SameValues(X, Xbefore)) << trial;
        } else {
            ++newlySolved;
        }
        // Every square solution is checked against the untouched A and Y: the reduced products
        // summed, minus Y, must be divisible by m. Here m is at least 2.
        for (std::uint64_t i = 0; i < rows; ++i)
            for (std::uint64_t t = 0; t < Y.Cols(); ++t) {
                WideInt sum = -WideInt(Y.At(i, t));
                for (std::uint64_t c = 0; c < cols; ++c)
                    sum += detail::CenteredResidueOf(WideInt(A.At(i, c)) * X.At(c, t), std::uint64_t(m));
                ASSERT_EQ(sum % m, 0) << trial;
            }
    }
    // The sample reaches systems only the unit pivots solve.
    EXPECT_GT(newlySolved, 0);
}

TEST(ModularSolver, FailureTexts) {
    CRowPermutation perm;
    Matrix A = MakeMatrix<std::int64_t>({{1}, {2}}), Y = MakeMatrix<std::int64_t>({{1}});
    // A has two rows but Y has one.
    EXPECT_EQ(ErrorText([&] { GaussElimination(perm, A, Y, 7); }),
              "GaussElimination, line 93: Row dimensions of the two matrices given differ.");
    Matrix wide = MakeMatrix<std::int64_t>({{1, 2}}), rhs = MakeMatrix<std::int64_t>({{1}});
    // A 1x2 coefficient matrix has more columns than rows, which back substitution refuses.
    EXPECT_EQ(ErrorText([&] { TriangularBackSub(CRowPermutation{0}, wide, rhs, 7); }),
              "TriangularBackSub, line 258: Column dimension higher than row dimension.");
}

TEST(ModularInverse, Statuses) {
    E3M0Whole result;
    result.coefficients.emplace(5u, 9);
    // Both the empty multivector and one whose coefficients are all zero have no inverse.
    EXPECT_EQ(Inverse(result, E3M0Whole(), 7), EInverseStatus::NotInvertible);
    EXPECT_EQ(Inverse(result, Make({{0, 0}, {3, 0}}), 7), EInverseStatus::NotInvertible);
    // Multiples of m reduce to 0, which has no inverse modulo m >= 2.
    EXPECT_EQ(Inverse(result, Make({{0, 14}, {3, kMin}}), 2), EInverseStatus::NotInvertible);
    // The scalar 3 leads to a pivot that shares a factor with 6.
    EXPECT_EQ(Inverse(result, Make({{0, 3}}), 6), EInverseStatus::PivotNotInvertible);
    // (1 + e0)(1 - e0) = 0.
    EXPECT_EQ(Inverse(result, Make({{0, 1}, {1, 1}}), 10), EInverseStatus::NotInvertible);
    // result keeps its old entry after each of the failures above.
    EXPECT_EQ(Entries(result), (std::map<std::uint32_t, std::int64_t>{{5, 9}}));  // untouched on failure

    E3M0Whole inverse;
    ASSERT_EQ(Inverse(inverse, Make({{0, 3}}), 7), EInverseStatus::Ok);
    // 3 * -2 = -6, which is 1 modulo 7.
    EXPECT_EQ(Entries(inverse), (std::map<std::uint32_t, std::int64_t>{{0, -2}}));
    // No entry of a column of [[5, 2], [2, 5]] is a unit modulo 10; their combination 1 is.
    ASSERT_EQ(Inverse(inverse, Make({{0, 5}, {1, 2}}), 10), EInverseStatus::Ok);
    // (5 + 2e0)(5 - 2e0) = 25 - 4 = 21, which is 1 modulo 10.
    EXPECT_EQ(Entries(inverse), (std::map<std::uint32_t, std::int64_t>{{0, 5}, {1, -2}}));
    // Modulo 1 every value is 0 = 1: the empty multivector is the inverse.
    E3M0Whole any;
    // Modulo 1 every coefficient reduces away, so the result has no entries.
    ASSERT_EQ(Inverse(any, Make({{0, 5}, {6, kMin}}), 1), EInverseStatus::Ok);
    EXPECT_TRUE(any.coefficients.empty());
}

}  // namespace

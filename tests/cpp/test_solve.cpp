// Solver steps (elimination, back substitution, row sorting) and the general
// inverse's status codes.

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "error_text.h"
#include "ga/blade.h"
#include "ga/builds.h"
#include "ga/matrix/inverse.h"
#include "ga/matrix/solve.h"
#include "ga/multivector.h"

namespace {

using namespace Vek::GA;
using namespace Vek::GA::Builds;
using Matrix = CMatrix<double>;

// Builds a matrix from nested rows, sized by the first row's length. An empty list yields a
// default-constructed matrix.
Matrix Make(const std::vector<std::vector<double>>& rows) {
    Matrix M;
    if (rows.empty()) return M;
    M.SetSize(rows.size(), rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) M.At(i, j) = rows[i][j];
    return M;
}

// Runs the three steps in their calling order; the solution rows are sorted.
ESolveStatus Solve(Matrix A, Matrix Y, Matrix& X) {
    CRowPermutation perm;
    // GaussElimination fills perm and transforms A and Y in place. TriangularBackSub then reads
    // the same perm. The first status other than Ok is returned, and X is left untouched.
    ESolveStatus s = GaussElimination(perm, A, Y);
    if (s != ESolveStatus::Ok) return s;
    s = TriangularBackSub(perm, A, Y);
    if (s != ESolveStatus::Ok) return s;
    // SortRows writes Y's rows into X in the order given by perm.
    SortRows(X, perm, Y);
    return ESolveStatus::Ok;
}

TEST(GaussElimination, SolvesSquareSystemWithPermutation) {
    Matrix X;
    // The zero in the first pivot position forces a row exchange.
    ASSERT_EQ(Solve(Make({{0, 2, 1}, {1, 1, 0}, {2, 0, 1}}), Make({{5, 10}, {3, 6}, {3, 6}}), X), ESolveStatus::Ok);
    ASSERT_EQ(X.Rows(), 3u);
    ASSERT_EQ(X.Cols(), 2u);
    const double expected[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(X.At(i, 0), expected[i], 1e-14);
        EXPECT_NEAR(X.At(i, 1), 2 * expected[i], 1e-14);
    }
}

TEST(GaussElimination, Statuses) {
    Matrix X;
    // Two equal rows leave no usable second pivot.
    EXPECT_EQ(Solve(Make({{1, 1}, {1, 1}}), Make({{1}, {1}}), X), ESolveStatus::Singular);
    // A NaN candidate is never chosen as pivot.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Solve(Make({{nan, 1}, {0, 1}}), Make({{1}, {1}}), X), ESolveStatus::Singular);

    // Tall systems: spare rows must end with an exactly zero right-hand side.
    const auto tall = Make({{1, 0}, {0, 1}, {1, 1}});
    // The third row holds because 1 + 2 = 3. X keeps all three rows of Y, spare row included.
    ASSERT_EQ(Solve(tall, Make({{1}, {2}, {3}}), X), ESolveStatus::Ok);
    EXPECT_EQ(X.Rows(), 3u);
    EXPECT_EQ(X.At(0, 0), 1.0);
    EXPECT_EQ(X.At(1, 0), 2.0);
    // 1 + 2 differs from 4, and a NaN right-hand side is not an exact zero either, so both are
    // inconsistent.
    EXPECT_EQ(Solve(tall, Make({{1}, {2}, {4}}), X), ESolveStatus::Inconsistent);
    EXPECT_EQ(Solve(tall, Make({{1}, {2}, {nan}}), X), ESolveStatus::Inconsistent);
}

TEST(GaussElimination, FirstMaximumWinsTies) {
    CRowPermutation perm;
    Matrix A = Make({{1, 2}, {-1, 1}}), Y = Make({{0}, {0}});
    // |1| and |-1| tie in column 0, and the earlier row stays pivot, giving the identity
    // permutation.
    ASSERT_EQ(GaussElimination(perm, A, Y), ESolveStatus::Ok);
    EXPECT_EQ(perm, (CRowPermutation{0, 1}));

    A = Make({{1, 2}, {-3, 1}, {3, 0}});
    Y = Make({{0}, {0}, {0}});
    // |-3| and |3| tie, and row 1 is chosen before row 2.
    ASSERT_EQ(GaussElimination(perm, A, Y), ESolveStatus::Ok);
    EXPECT_EQ(perm[0], 1u);
}

TEST(GaussElimination, FactorIsReciprocalTimesEntry) {
    // (1/49)*49 is not 1 in double arithmetic, while 49/49 is.
    const double f = (1.0 / 49.0) * 49.0;
    ASSERT_NE(f, 1.0);
    CRowPermutation perm;
    Matrix A = Make({{49, 1}, {49, 0}}), Y = Make({{0}, {1}});
    ASSERT_EQ(GaussElimination(perm, A, Y), ESolveStatus::Ok);
    // The elimination factor is the entry times the pivot's reciprocal, f, so the entry becomes 0
    // - 1 * f. The eliminated entry is set to exactly 0.
    EXPECT_EQ(A.At(1, 1), 0.0 - 1.0 * f);
    EXPECT_EQ(A.At(1, 0), 0.0);
}

TEST(GaussElimination, EmptySystemAndTransposedViews) {
    CRowPermutation perm{7, 8};
    Matrix A, Y;
    // An empty system returns Ok and clears the permutation it was given.
    EXPECT_EQ(GaussElimination(perm, A, Y), ESolveStatus::Ok);
    EXPECT_TRUE(perm.empty());

    // Storage [[2, 1], [0, 1]] viewed transposed is [[2, 0], [1, 1]].
    Matrix T = Make({{2, 1}, {0, 1}});
    T.axisOrder = {1, 0};
    Matrix X;
    // Solving [[2, 0], [1, 1]] x = (4, 5) gives x0 = 4 / 2 = 2 and x1 = 5 - 2 = 3.
    ASSERT_EQ(Solve(T, Make({{4}, {5}}), X), ESolveStatus::Ok);
    EXPECT_DOUBLE_EQ(X.At(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(X.At(1, 0), 3.0);
}

TEST(SolverFailures, DirectFailureTexts) {
    CRowPermutation perm;
    Matrix A = Make({{1}, {2}, {3}}), Y = Make({{1}, {2}});
    // A has three rows but Y only two.
    EXPECT_EQ(ErrorText([&] { GaussElimination(perm, A, Y); }),
              "GaussElimination, line 93: Row dimensions of the two matrices given differ.");

    Matrix wide = Make({{1, 2, 3}, {4, 5, 6}}), rhs = Make({{1}, {2}});
    // Three columns over two rows cannot be back-substituted.
    EXPECT_EQ(ErrorText([&] { TriangularBackSub(CRowPermutation{0, 1}, wide, rhs); }),
              "TriangularBackSub, line 258: Column dimension higher than row dimension.");

    Matrix sorted, col = Make({{1}, {2}});
    // A one-entry permutation against two rows.
    EXPECT_EQ(ErrorText([&] { SortRows(sorted, CRowPermutation{0}, col); }),
              "SortRows, line 350: Row index list size is not equal to matrix row count.");
}

TEST(SolverFailures, PermutationThatDoesNotFitIsRefused) {
    Matrix A = Make({{1, 0}, {0, 1}}), Y = Make({{1}, {1}}), sorted;
    // An index of 5 is out of range, and a one-entry list does not match two rows. Both throw
    // invalid_argument instead of returning a status.
    EXPECT_THROW(TriangularBackSub(CRowPermutation{0, 5}, A, Y), std::invalid_argument);
    EXPECT_THROW(TriangularBackSub(CRowPermutation{0}, A, Y), std::invalid_argument);
    EXPECT_THROW(SortRows(sorted, CRowPermutation{0, 2}, Y), std::invalid_argument);
}

TEST(TriangularBackSub, ZeroPivotAndEmptyMatrix) {
    Matrix A = Make({{1, 1}, {0, 0}}), Y = Make({{1}, {1}});
    // The second pivot is zero.
    EXPECT_EQ(TriangularBackSub(CRowPermutation{0, 1}, A, Y), ESolveStatus::PivotNotInvertible);
    Matrix empty, anything = Make({{1}});
    // An empty matrix returns Ok whatever the right-hand side holds.
    EXPECT_EQ(TriangularBackSub(CRowPermutation{}, empty, anything), ESolveStatus::Ok);

    // Without a right-hand side only the pivots are checked.
    Matrix none;
    EXPECT_EQ(TriangularBackSub(CRowPermutation{0, 1}, A, none), ESolveStatus::PivotNotInvertible);
    Matrix I = Make({{1, 0}, {0, 1}});
    // The identity read through the swapped permutation fails the pivot check, while the same
    // matrix in identity order passes.
    EXPECT_EQ(TriangularBackSub(CRowPermutation{1, 0}, I, none), ESolveStatus::PivotNotInvertible);
    EXPECT_EQ(TriangularBackSub(CRowPermutation{0, 1}, I, none), ESolveStatus::Ok);
}

TEST(TriangularBackSub, PivotRowIsScaledByTheReciprocal) {
    // 49 * (1/49) is not 1 in double arithmetic, while 49/49 is.
    const double scaled = 49.0 * (1.0 / 49.0);
    ASSERT_NE(scaled, 1.0);
    Matrix A = Make({{49}}), Y = Make({{49}});
    ASSERT_EQ(TriangularBackSub(CRowPermutation{0}, A, Y), ESolveStatus::Ok);
    // Y is multiplied by 1/49 and not divided by 49, so it holds the rounded value rather than
    // exactly 1.
    EXPECT_EQ(Y.At(0, 0), scaled);
}

TEST(SortRows, CopiesRowsInPermutationOrder) {
    Matrix Y = Make({{1, 10}, {2, 20}, {3, 30}}), sorted;
    SortRows(sorted, CRowPermutation{2, 0, 1}, Y);
    ASSERT_EQ(sorted.Rows(), 3u);
    // Row i of the result is row perm[i] of Y: row 0 comes from row 2 (30), row 1 from row 0 (1),
    // and row 2 from row 1 (20).
    EXPECT_EQ(sorted.At(0, 1), 30.0);
    EXPECT_EQ(sorted.At(1, 0), 1.0);
    EXPECT_EQ(sorted.At(2, 1), 20.0);
}

TEST(Inverse, Statuses) {
    E4M0Real result;
    result.coefficients[5] = 9.0;
    E4M0Real a;
    // An empty multivector is not invertible, and result keeps its entry.
    EXPECT_EQ(Inverse(result, a), EInverseStatus::NotInvertible);
    a.coefficients = {{0u, 1e-12}, {3u, -5e-13}};
    // Both entries are within the 1e-12 tolerance, so a counts as zero.
    EXPECT_EQ(Inverse(result, a), EInverseStatus::NotInvertible);
    a.coefficients = {{0u, 1.0}, {1u, 1.0}};  // 1 + e0 is a zero divisor
    EXPECT_EQ(Inverse(result, a), EInverseStatus::NotInvertible);
    EXPECT_EQ(result.coefficients, (E4M0Real::Map{{5u, 9.0}}));  // untouched on failure

    E4M0Real two, half;
    two.coefficients = {{0u, 2.0}};
    ASSERT_EQ(Inverse(half, two), EInverseStatus::Ok);
    // The inverse of the scalar 2 is 0.5.
    EXPECT_EQ(half.coefficients, (E4M0Real::Map{{0u, 0.5}}));
}

TEST(Inverse, NegativeSquareVector) {
    E4M8Real e3, inverse;
    // In this build id 8 squares to -1, so its inverse is -1 times itself. Prune removes any
    // near-zero entries before the comparison.
    e3.coefficients = {{8u, 1.0}};
    ASSERT_EQ(Inverse(inverse, e3), EInverseStatus::Ok);
    inverse.Prune();
    EXPECT_EQ(inverse.coefficients, (E4M8Real::Map{{8u, -1.0}}));
}

}  // namespace

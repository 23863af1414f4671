// Dense matrix, stride iterators, blade masks and the column conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "error_text.h"
#include "ga/blade.h"
#include "ga/builds.h"
#include "ga/matrix/blade_mask.h"
#include "ga/matrix/matrix.h"
#include "ga/matrix/product_matrix.h"
#include "ga/multivector.h"

using namespace Vek::GA;
using namespace Vek::GA::Builds;

namespace {

using M = CMatrix<double>;
using U = std::vector<std::uint64_t>;

using Mask4 = CBladeMask<E4M0Real::Blade>;

// Checks the fully emptied state: no axes, no elements and no data, dims or strides. The axis
// order is left out on purpose, because emptying keeps it and the callers check it on their own.
void ExpectEmpty(const M& m) {
    EXPECT_EQ(m.ndim, 0u);
    EXPECT_EQ(m.count, 0u);
    EXPECT_TRUE(m.data.empty());
    EXPECT_TRUE(m.dims.empty());
    EXPECT_TRUE(m.strides.empty());
}

// Compares every field, axis order included, so a failed resize that changed anything is caught,
// even if it changed only the strides.
void ExpectSame(const M& a, const M& b) {
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.dims, b.dims);
    EXPECT_EQ(a.strides, b.strides);
    EXPECT_EQ(a.ndim, b.ndim);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.axisOrder, b.axisOrder);
}

// Rows x cols storage holding 1, 2, 3, ... in storage order.
M Counting(std::uint64_t rows, std::uint64_t cols) {
    M m;
    m.SetSize(rows, cols);
    // Values start at 1, so a 0 read back can only be an element that growth appended, never an
    // original one.
    for (std::size_t n = 0; n < m.data.size(); ++n) m.data[n] = double(n + 1);
    return m;
}

}  // namespace

// A default matrix allocates nothing but already has the normal axis order {0, 1}, so Rows and
// Cols read dims in storage order and both give 0.
TEST(Matrix, NewMatrixIsEmptyWithNormalOrder) {
    M m;
    ExpectEmpty(m);
    EXPECT_EQ(m.axisOrder, (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
    EXPECT_EQ(m.Rows(), 0u);
    EXPECT_EQ(m.Cols(), 0u);
}

TEST(Matrix, SetSizeGivesZerosAndKeepsStorageOrderOnReshape) {
    M m;
    m.SetSize(2, 3);
    EXPECT_EQ(m.data, std::vector<double>(6, 0.0));
    EXPECT_EQ(m.dims, (U{2, 3}));
    // Strides are row-major: the last axis has stride 1 and the first steps over a whole row of 3.
    EXPECT_EQ(m.strides, (U{3, 1}));
    EXPECT_EQ(m.ndim, 2u);
    EXPECT_EQ(m.count, 6u);

    m = Counting(2, 3);
    // Reshaping 2x3 to 3x2 leaves the six values where they are and only recomputes the strides as
    // {2, 1}, so (r, c) reads data[2r + c]: (1, 0) is data[2] = 3, which was (0, 2).
    m.SetSize(3, 2);
    EXPECT_EQ(m.data, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m.strides, (U{2, 1}));
    EXPECT_EQ(m.At(0, 1), 2.0);  // old (0, 1)
    EXPECT_EQ(m.At(1, 0), 3.0);  // old (0, 2)

    // Growing keeps the first elements and appends zeros; shrinking keeps the prefix.
    m.SetSize(2, 4);
    // Eight elements are needed: the six kept values are followed by two zeros. Then 1x3 cuts the
    // storage back to its first three values.
    EXPECT_EQ(m.data, (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0}));
    m.SetSize(1, 3);
    EXPECT_EQ(m.data, (std::vector<double>{1, 2, 3}));

    // Two extents always give two axes, even after three.
    m.SetSize(2u, 2u, 2u);
    // A two-extent call rebuilds dims and strides for two axes and does not keep the third axis
    // from the previous call.
    m.SetSize(2, 2);
    EXPECT_EQ(m.ndim, 2u);
    EXPECT_EQ(m.strides, (U{2, 1}));
}

TEST(Matrix, ZeroExtentEmptiesAndKeepsAxisOrder) {
    // Any zero extent gives the empty state checked by ExpectEmpty, yet the axis order the caller
    // set is still there afterwards.
    for (auto [r, c] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 4}, {4, 0}, {0, 0}}) {
        M m = Counting(2, 3);
        m.axisOrder = {1, 0};
        m.SetSize(r, c);
        ExpectEmpty(m);
        EXPECT_EQ(m.axisOrder, (std::pair<std::uint64_t, std::uint64_t>{1, 0}));
    }
    // The three-axis form also empties when any one of its extents is 0.
    for (U e : {U{0, 2, 3}, U{2, 0, 3}, U{2, 3, 0}}) {
        M m = Counting(2, 3);
        m.SetSize(std::uint32_t(e[0]), std::uint32_t(e[1]), std::uint32_t(e[2]));
        ExpectEmpty(m);
    }
}

TEST(Matrix, ThreeAxisLayout) {
    M m;
    m.SetSize(2u, 3u, 4u);
    EXPECT_EQ(m.dims, (U{2, 3, 4}));
    // Each stride is the product of the later extents, {3*4, 4, 1}, so position {1, 2, 3} lands on
    // 12 + 8 + 3 = 23, the last element.
    EXPECT_EQ(m.strides, (U{12, 4, 1}));
    EXPECT_EQ(m.count, 24u);
    EXPECT_EQ(m.data.size(), 24u);
    EXPECT_EQ(m.Begin({1, 2, 3}).position, m.data.data() + 23);
}

// Element counts beyond 64 bits must not wrap into a small allocation.
TEST(Matrix, OversizedExtentsFailCleanlyAndLeaveMatrixUnchanged) {
    const M before = Counting(2, 3);
    M m = before;
    // big * big = 2^64 does not fit in 64 bits. SetSize reports this before it allocates anything,
    // and the matrix keeps its old contents.
    const std::uint64_t big = std::uint64_t(1) << 32;
    EXPECT_EQ(ErrorText([&] { m.SetSize(big, big); }),
              "matrix element count exceeds 64 bits\nSetSize, line 148: Error resizing matrix");
    ExpectSame(m, before);

    // Fits 64 bits but not the container: the container's own error, wrapped.
    const std::string text = ErrorText([&] { m.SetSize(std::uint64_t(1) << 31, std::uint64_t(1) << 31); });
    EXPECT_NE(text.find("\nSetSize, line 148: Error resizing matrix"), std::string::npos) << text;
    ExpectSame(m, before);

    // Resize detects the same overflow, and its own wrapper line ends with a colon.
    EXPECT_EQ(ErrorText([&] { m.Resize(big, big); }),
              "matrix element count exceeds 64 bits\nResize, line 124: Error resizing matrix:");
    ExpectSame(m, before);

    // The three-axis form has no wrapper.
    const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    // Three maximal 32-bit extents throw std::length_error without any wrapper text, and the
    // matrix still holds its old contents.
    EXPECT_THROW(m.SetSize(top, top, top), std::length_error);
    ExpectSame(m, before);
}

// Unlike SetSize, Resize keeps each element at its (row, column) position, not at its storage
// index.
TEST(Matrix, ResizeKeepsOverlapAndZeroesTheRest) {
    M m;
    m.SetSize(2, 2);
    m.data = {1, 2, 3, 4};  // [[a, b], [c, d]]
    M grown = m;
    grown.Resize(3, 4);
    EXPECT_EQ(grown.dims, (U{3, 4}));
    EXPECT_EQ(grown.strides, (U{4, 1}));
    // Growing 2x2 to 3x4 gives row 0 as 1, 2, 0, 0 and row 1 as 3, 4, 0, 0, and the new row 2 is
    // all zeros.
    EXPECT_EQ(grown.data, (std::vector<double>{1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0}));

    M shrunk = m;
    shrunk.Resize(1, 1);
    // Shrinking keeps only the part that overlaps, here the element at (0, 0).
    EXPECT_EQ(shrunk.data, (std::vector<double>{1}));
    EXPECT_EQ(shrunk.dims, (U{1, 1}));

    M emptied = m;
    emptied.Resize(0, 3);
    ExpectEmpty(emptied);
}

TEST(Matrix, ResizeOfTransposedViewWorksInViewTerms) {
    M e;
    e.axisOrder = {1, 0};
    // Resize takes rows and columns in view terms. With axisOrder {1, 0} the storage extents are
    // swapped, so a 2x5 view is stored as 5x2.
    e.Resize(2, 5);
    EXPECT_EQ(e.dims, (U{5, 2}));
    EXPECT_EQ(e.Rows(), 2u);
    EXPECT_EQ(e.Cols(), 5u);

    // Storage 2x3 shown as 3x2; grow the view to 4x1.
    M m = Counting(2, 3);
    m.axisOrder = {1, 0};
    std::vector<double> column;
    // The view's column 0 is recorded before the resize, so it can be compared with the same
    // column afterwards.
    for (std::uint64_t i = 0; i < 3; ++i) column.push_back(m.At(i, 0));
    m.Resize(4, 1);
    // A 4x1 view is stored as 1x4. The three old values keep their view positions, and the new
    // fourth row reads 0.
    EXPECT_EQ(m.dims, (U{1, 4}));
    EXPECT_EQ(m.axisOrder, (std::pair<std::uint64_t, std::uint64_t>{1, 0}));
    ASSERT_EQ(m.Rows(), 4u);
    ASSERT_EQ(m.Cols(), 1u);
    for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(m.At(i, 0), column[i]);
    EXPECT_EQ(m.At(3, 0), 0.0);
}

TEST(Matrix, ResizeOfThreeAxisMatrixFailsWithTwoLinesAndChangesNothing) {
    M m;
    m.SetSize(2u, 2u, 2u);
    for (std::size_t n = 0; n < m.data.size(); ++n) m.data[n] = double(n);
    const M before = m;
    // Resize only supports two-axis matrices. For three axes it throws a nested error of two
    // lines, the inner reason and then the Resize wrapper, and the data stays as it was.
    EXPECT_EQ(ErrorText([&] { m.Resize(3, 3); }),
              "Resize, line 228: Can only resize to array of same dimension\n"
              "Resize, line 124: Error resizing matrix:");
    ExpectSame(m, before);
}

TEST(Matrix, AtAndGetRowBeginHonourAxisOrder) {
    M m = Counting(2, 3);  // [[1, 2, 3], [4, 5, 6]]
    EXPECT_EQ(m.At(1, 2), 6.0);
    // GetRowBegin returns the first element of a view row. In normal order, row 1 of a 2x3 matrix
    // starts at data[3].
    EXPECT_EQ(&m.GetRowBegin(1), &m.data[3]);
    m.axisOrder = {1, 0};  // shows [[1, 4], [2, 5], [3, 6]]
    EXPECT_EQ(m.At(2, 1), 6.0);
    EXPECT_EQ(m.At(0, 1), 4.0);
    // In the transposed view, view row 2 is storage column 2, so it begins at data[2].
    EXPECT_EQ(&m.GetRowBegin(2), &m.data[2]);

    // One row or one column: consecutive elements.
    M row = Counting(1, 4), col = Counting(4, 1);
    // With a single row or a single column, At reaches consecutive storage addresses whatever the
    // axis order.
    for (std::uint64_t k = 0; k < 4; ++k) {
        EXPECT_EQ(&row.At(0, k), &row.data[k]);
        EXPECT_EQ(&col.At(k, 0), &col.data[k]);
    }
}

TEST(Matrix, TransposeStorageOfNormalMatrix) {
    M m = Counting(2, 3);
    const M before = m;
    // TransposeStorage moves the data itself into 3x2 storage, so the new (c, r) holds the old (r,
    // c) and the strides become {2, 1}.
    m.TransposeStorage();
    EXPECT_EQ(m.dims, (U{3, 2}));
    EXPECT_EQ(m.strides, (U{2, 1}));
    EXPECT_EQ(m.count, 6u);
    for (std::uint64_t r = 0; r < 2; ++r)
        for (std::uint64_t c = 0; c < 3; ++c) EXPECT_EQ(m.At(c, r), before.At(r, c));
}

TEST(Matrix, TransposeStorageOfTransposedViewKeepsWhatItShows) {
    M m = Counting(2, 3);
    m.axisOrder = {1, 0};
    const M before = m;
    // When the matrix is a transposed view, the data is rearranged to match that view and the axis
    // order is reset to {0, 1}, so At still returns the same values.
    m.TransposeStorage();
    EXPECT_EQ(m.axisOrder, (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
    EXPECT_EQ(m.dims, (U{3, 2}));
    for (std::uint64_t i = 0; i < 3; ++i)
        for (std::uint64_t j = 0; j < 2; ++j) EXPECT_EQ(m.At(i, j), before.At(i, j));

    M e;
    e.axisOrder = {1, 0};
    // On an empty matrix, only the axis order changes.
    e.TransposeStorage();
    ExpectEmpty(e);
    EXPECT_EQ(e.axisOrder, (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
}

TEST(StrideIterator, ZeroStrideFails) {
    double x[2] = {1, 2};
    // Both the mutable and the const iterator reject a zero stride when they are constructed.
    EXPECT_EQ(ErrorText([&] { CStrideIterator<double>(x, 0); }), "CStrideIterator, line 71: Stride must not be zero.");
    EXPECT_EQ(ErrorText([&] { CStrideIteratorConst<double>(x, 0); }),
              "CStrideIteratorConst, line 243: Stride must not be zero.");

    CStrideIterator<double> it(x, 1);
    ++it;
    EXPECT_EQ(*it, 2.0);
    // The comparison looks at position alone: an iterator at x + 1 with stride 5 equals the
    // incremented one, whose stride is 1.
    EXPECT_TRUE(it == CStrideIterator<double>(x + 1, 5));
}

TEST(StrideIterator, BeginChecksPositionSize) {
    M m = Counting(2, 3);
    const auto it = m.Begin({1, 1});
    // Begin takes one index per axis and steps along the last axis, whose stride is 1. Position
    // {1, 1} in 2x3 storage is 1*3 + 1 = 4.
    EXPECT_EQ(it.position, m.data.data() + 4);
    EXPECT_EQ(it.stride, 1u);
    for (U bad : {U{}, U{1}, U{0, 0, 0}})
        EXPECT_EQ(ErrorText([&] { m.Begin(bad); }), "Begin, line 629: Position array is not of correct size");
    EXPECT_EQ(ErrorText([&] { std::as_const(m).Begin({1}); }),
              "Begin, line 629: Position array is not of correct size");

    // An empty matrix has no last axis to step along.
    M e;
    // An empty position list does match an empty matrix's zero axes, but the last-axis stride is
    // 0, so it is the iterator constructor that throws.
    EXPECT_EQ(ErrorText([&] { e.Begin({}); }), "CStrideIterator, line 71: Stride must not be zero.");
    EXPECT_EQ(ErrorText([&] { std::as_const(e).Begin({}); }),
              "CStrideIteratorConst, line 243: Stride must not be zero.");
}

TEST(BladeMask, GetIndexCountsSetBitsBelow) {
    // FromIds sorts the ids and drops duplicates, so {5, 1, 12, 5} becomes 1, 5, 12.
    const Mask4 mask = Mask4::FromIds({5, 1, 12, 5});
    EXPECT_EQ(mask.Size(), 3u);
    EXPECT_EQ(mask.Ids(), (std::vector<std::uint32_t>{1, 5, 12}));
    struct Case {
        std::uint32_t id;
        bool in;
        std::uint32_t index;
    };
    // GetIndex returns whether the id is in the mask and always writes the number of mask ids
    // below it, even when it is absent. Id 6 has 1 and 5 below it, so 2; id 15 has all three below
    // it, so 3.
    for (Case c : {Case{1, true, 0}, Case{5, true, 1}, Case{12, true, 2}, Case{0, false, 0}, Case{6, false, 2},
                   Case{15, false, 3}}) {
        std::uint32_t index = 99;
        EXPECT_EQ(mask.GetIndex(index, c.id), c.in) << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
}

// Ids beyond the algebra, including ones past the only word, never index out of it.
TEST(BladeMask, GetIndexOutsideTheAlgebraIsCorrupted) {
    const Mask4 mask = Mask4::FromIds({0, 15});
    // Mask4 covers ids 0 to 15. Every id from 16 upwards throws, including the largest 32-bit id.
    for (std::uint32_t id : {16u, 31u, 32u, 40u, 0xFFFFFFFFu}) {
        std::uint32_t index = 0;
        EXPECT_EQ(ErrorText([&] { mask.GetIndex(index, id); }), "GetIndex, line 188: Corrupted CBladeMask instance")
            << id;
    }
    // A full word of 32 ids: 31 is answered, 32 lies past the word.
    using Mask5 = CBladeMask<CBlade<5, 0>>;
    const Mask5 five = Mask5::FromIds({3, 31});
    std::uint32_t index = 0;
    // Of the mask ids {3, 31}, only 3 lies below 31, so its index is 1. Id 32 then throws.
    EXPECT_TRUE(five.GetIndex(index, 31));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(ErrorText([&] { five.GetIndex(index, 32); }), "GetIndex, line 188: Corrupted CBladeMask instance");
}

TEST(BladeMask, BuildersRefuseIdsBeyondTheAlgebra) {
    // FromIds rejects an id outside the algebra with std::invalid_argument.
    EXPECT_THROW(Mask4::FromIds({1, 16}), std::invalid_argument);
    E4M0Real a;
    a.coefficients = {{2u, 0.0}, {5u, 1.0}};
    // Passing true skips stored zero coefficients, so id 2, stored as 0.0, is dropped; passing
    // false keeps every stored id.
    EXPECT_EQ(Mask4::FromMultivector(a, true).Ids(), (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(Mask4::FromMultivector(a, false).Ids(), (std::vector<std::uint32_t>{2, 5}));
    a.coefficients.emplace(40u, 1.0);
    // Once id 40 is stored, building from the multivector throws, while Contains simply answers
    // false for the same id.
    EXPECT_THROW(Mask4::FromMultivector(a, false), std::invalid_argument);
    EXPECT_FALSE(Mask4::FromIds({1}).Contains(40));
}

TEST(Conversion, ToMatrixCopiesStoredValuesOverTheMask) {
    E4M0Real a;
    a.coefficients = {{1u, 2.0}, {3u, 1e-15}, {7u, 9.0}, {20u, 5.0}};
    M m = Counting(4, 4);  // old contents are overwritten
    // ToMatrix replaces the old 4x4 shape with a single column that has one row per mask id in
    // ascending order. The tiny 1e-15 is copied as it is, the absent id 4 gives 0.0, and ids 7 and
    // 20 lie outside the mask and are ignored.
    ToMatrix(m, a, Mask4::FromIds({3, 1, 4}));
    EXPECT_EQ(m.dims, (U{3, 1}));
    EXPECT_EQ(m.data, (std::vector<double>{2.0, 1e-15, 0.0}));

    // An empty mask leaves the output empty.
    ToMatrix(m, a, Mask4{});
    ExpectEmpty(m);
}

TEST(Conversion, ToMultivectorWritesColumnZeroOfTheView) {
    const Mask4 mask = Mask4::FromIds({6, 2});
    M m = Counting(2, 3);  // column 0 is (1, 4)
    E4M0Real a;
    a.coefficients = {{2u, 8.0}, {9u, 3.0}};
    // Column 0 of the view is written in row order to the mask ids 2 and 6. It overwrites the 8
    // stored at id 2 and leaves id 9, which is not in the mask, untouched.
    ToMultivector(a, m, mask);
    EXPECT_EQ(a.coefficients, (E4M0Real::Map{{2u, 1.0}, {6u, 4.0}, {9u, 3.0}}));

    // A transposed view of 3x2 storage has two rows: column 0 is (1, 2).
    M t = Counting(3, 2);
    // 3x2 storage seen as a transposed view has 2 rows and 3 columns, and its column 0 is storage
    // row 0.
    t.axisOrder = {1, 0};
    E4M0Real b;
    ToMultivector(b, t, mask);
    EXPECT_EQ(b.coefficients, (E4M0Real::Map{{2u, 1.0}, {6u, 2.0}}));

    // Zeros are stored too.
    M z;
    z.SetSize(2, 1);
    E4M0Real c;
    ToMultivector(c, z, mask);
    // A 2x1 matrix of zeros still yields two stored entries.
    EXPECT_EQ(c.coefficients.size(), 2u);

    E4M0Real d;
    ToMultivector(d, M{}, Mask4{});
    EXPECT_TRUE(d.coefficients.empty());
}

TEST(Conversion, ToMultivectorRowCountMismatch) {
    const std::string text =
        "ToMultivector, line 199: Incompatible blade mask\n"
        "ToMultivector, line 216: Error converting multivector to matrix";
    E4M0Real a;
    // The matrix needs exactly one row per mask id. This fails for 2 rows against 1 id and for 0
    // rows against 1 id. It also fails for 3 rows against {1, 1, 2}, which shrinks to two ids. a
    // stays empty after each failure.
    EXPECT_EQ(ErrorText([&] { ToMultivector(a, Counting(2, 1), Mask4::FromIds({1})); }), text);
    EXPECT_EQ(ErrorText([&] { ToMultivector(a, M{}, Mask4::FromIds({1})); }), text);
    EXPECT_EQ(ErrorText([&] { ToMultivector(a, Counting(3, 1), Mask4::FromIds({1, 1, 2})); }), text);
    EXPECT_TRUE(a.coefficients.empty());
}

TEST(Conversion, BatchHelpersRefuseMatricesSmallerThanTheMask) {
    std::vector<E4M0Real> mvs(2);
    mvs[1].coefficients = {{3u, 4.0}};
    M m;
    // The row count argument sets 3 rows, and there is one column per multivector. Rows 0 and 1
    // take ids 0 and 3, and row 2 stays 0, so 4 lands at row 1 of column 1, which is data[3].
    ToMatrixBatch(m, mvs, Mask4::FromIds({3, 0}), 3);
    EXPECT_EQ(m.dims, (U{3, 2}));
    EXPECT_EQ(m.data, (std::vector<double>{0, 0, 0, 4, 0, 0}));
    // A row count below the mask's two ids is refused.
    EXPECT_THROW(ToMatrixBatch(m, mvs, Mask4::FromIds({3, 0}), 1), std::invalid_argument);

    M one = Counting(1, 2);
    // The 1x2 matrix has one row against a two-id mask, and in the next call the count 3 is more
    // than its two columns, so both throw.
    EXPECT_THROW(NonzeroColumnsToMultivectors(one, Mask4::FromIds({1, 2}), 2), std::invalid_argument);
    EXPECT_THROW(NonzeroColumnsToMultivectors(one, Mask4::FromIds({1}), 3), std::invalid_argument);
    EXPECT_EQ(NonzeroColumnsToMultivectors(M{}, Mask4::FromIds({1}), 0).size(), 0u);
    // A count of 3 with an empty matrix and an empty mask still gives three multivectors.
    EXPECT_EQ(NonzeroColumnsToMultivectors(M{}, Mask4{}, 3).size(), 3u);
}

TEST(Conversion, IntegerBuildRoundTrip) {
    using Maski = CBladeMask<E3M0Whole::Blade>;
    E3M0Whole a;
    // The smallest long must survive the trip, and id 5 holds a stored zero.
    a.coefficients = {{0u, std::numeric_limits<long>::min()}, {5u, 0}, {7u, -3}};
    const Maski mask = Maski::FromIds({7, 5, 0});
    CMatrix<long> m;
    ToMatrix(m, a, mask);
    E3M0Whole b;
    ToMultivector(b, m, mask);
    // ToMultivector stores the zero at id 5 again, so b equals a exactly.
    EXPECT_EQ(b.coefficients, a.coefficients);
    const auto cols = NonzeroColumnsToMultivectors(m, mask, 1);
    // NonzeroColumnsToMultivectors leaves the zero at id 5 out.
    EXPECT_EQ(cols[0].coefficients, (E3M0Whole::Map{{0u, std::numeric_limits<long>::min()}, {7u, -3}}));
}

// A caller's matrix marked as a transposed view is filled in that view: every
// write stays inside the storage, and the view equals the normal result.
TEST(Conversion, OutputsMarkedTransposedAreFilledInTheirView) {
    // Compares the two matrices element by element through At, so storage layout and axis order do
    // not affect the result.
    auto expectView = [](const M& t, const M& normal) {
        ASSERT_EQ(t.Rows(), normal.Rows());
        ASSERT_EQ(t.Cols(), normal.Cols());
        for (std::uint64_t i = 0; i < normal.Rows(); ++i)
            for (std::uint64_t j = 0; j < normal.Cols(); ++j) EXPECT_EQ(t.At(i, j), normal.At(i, j)) << i << "," << j;
    };
    // Each call gives a fresh empty matrix that is already marked as a transposed view.
    auto transposed = [] {
        M t;
        t.axisOrder = {1, 0};
        return t;
    };
    std::vector<E4M0Real> mvs(3);
    mvs[0].coefficients = {{0u, 5.0}};
    mvs[1].coefficients = {{0u, 7.0}};
    mvs[2].coefficients = {{0u, 9.0}, {4u, 1.0}};
    const Mask4 one = Mask4::FromIds({4}), three = Mask4::FromIds({1, 2, 4}), scalar = Mask4::FromIds({0});

    M normal, t = transposed();
    // One mask row and three multivectors give a single row with three columns.
    ToMatrixBatch(normal, mvs, one, 1);  // 1 x 3
    ToMatrixBatch(t, mvs, one, 1);
    expectView(t, normal);

    // One row, three columns: only the last column is reached.
    normal = M{};
    t = transposed();
    EvalProductMatrix_GP(normal, mvs[0], scalar, three, one, true, EInvolution::Identity, EInvolution::Identity);
    EvalProductMatrix_GP(t, mvs[0], scalar, three, one, true, EInvolution::Identity, EInvolution::Identity);
    // Only column 2 receives the scalar coefficient 5.
    EXPECT_EQ(normal.At(0, 2), 5.0);
    expectView(t, normal);

    const std::vector<E4M0Real> list(mvs.begin(), mvs.begin() + 2);
    normal = M{};
    t = transposed();
    EvalProductMatrixArray_OP(normal, list, three, one, true);
    EvalProductMatrixArray_OP(t, list, three, one, true);
    // Row 1, column 2 takes 7, the scalar of the second list entry.
    EXPECT_EQ(normal.At(1, 2), 7.0);
    expectView(t, normal);
}

#pragma once
// Dense row-major array of two axes (three for the product tensor) and the
// fixed-step iterators that walk its storage.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ga/errors.h"

namespace Vek::GA {

// A position in matrix storage stepping by a fixed, non-zero number of
// elements. Element is T or const T; each form reports a zero step at its own
// error site.
template <class Element, const ErrorSite& kZeroStride>
class CBasicStrideIterator {
public:
    Element* position;
    std::uint64_t stride;

    CBasicStrideIterator(Element* start, std::uint64_t step) : position(start), stride(step) {
        if (step == 0) Fail(kZeroStride);
    }

    Element& operator*() const { return *position; }
    Element* operator->() const { return position; }
    CBasicStrideIterator& operator++() {
        position += stride;
        return *this;
    }
    bool operator==(const CBasicStrideIterator& other) const { return position == other.position; }
};

template <class T>
using CStrideIterator = CBasicStrideIterator<T, ErrorSites::StrideIteratorZero>;

template <class T>
using CStrideIteratorConst = CBasicStrideIterator<const T, ErrorSites::StrideIteratorConstZero>;

// Extents or strides of a matrix: at most three, held in place, so sizing a
// matrix allocates nothing but its elements. Reads like a short vector.
class CAxisList {
public:
    using value_type = std::uint64_t;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    template <class It>
    void assign(It first, It last) {
        size_ = 0;
        for (; first != last && size_ < kCapacity; ++first) values_[size_++] = *first;
    }

    value_type& operator[](std::size_t a) { return values_[a]; }
    const value_type& operator[](std::size_t a) const { return values_[a]; }
    const value_type& back() const { return values_[size_ - 1]; }
    iterator begin() { return values_.data(); }
    iterator end() { return values_.data() + size_; }
    const_iterator begin() const { return values_.data(); }
    const_iterator end() const { return values_.data() + size_; }

    friend bool operator==(const CAxisList& a, const CAxisList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const CAxisList& a, const std::vector<value_type>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr std::size_t kCapacity = 3;
    std::array<value_type, kCapacity> values_{};
    std::size_t size_ = 0;
};

template <class T>
class CMatrix {
public:
    using Index = std::uint64_t;

    std::vector<T> data;
    CAxisList dims;
    CAxisList strides;
    Index ndim = 0;
    Index count = 0;
    std::pair<Index, Index> axisOrder{0, 1};

    // Two stored axes; the first min(old, new) elements keep their storage
    // order, added ones are 0. A zero extent empties the matrix.
    void SetSize(Index rows, Index cols) {
        Wrapped(ErrorSites::SetSize, [&] { Assign(MakeLayout({rows, cols})); });
    }

    // Three stored axes (the product tensor); failures pass unchanged.
    void SetSize(std::uint32_t k, std::uint32_t i, std::uint32_t j) { Assign(MakeLayout({k, i, j})); }

    // New extents in view terms, keeping the overlapping block and zeroing the
    // rest. On failure the matrix is left as it was.
    void Resize(Index rows, Index cols) {
        Wrapped(ErrorSites::Resize, [&] {
            const bool transposed = axisOrder.first == 1;
            const Index storedRows = transposed ? cols : rows;
            const Index storedCols = transposed ? rows : cols;
            if (count == 0) {
                Assign(MakeLayout({storedRows, storedCols}));
                return;
            }
            if (ndim != 2) Fail(ErrorSites::ResizeDimension);
            // Same extents: the whole matrix is the kept block.
            if (dims[0] == storedRows && dims[1] == storedCols) return;

            CMatrix next;
            next.Assign(MakeLayout({storedRows, storedCols}));
            if (next.count != 0) {
                const Index keptRows = std::min(dims[0], next.dims[0]);
                const Index keptCols = std::min(dims[1], next.dims[1]);
                for (Index r = 0; r < keptRows; ++r) {
                    const auto from = std::as_const(*this).Begin({r, 0});
                    const auto to = next.Begin({r, 0});
                    std::copy_n(from.position, keptCols, to.position);
                }
            }
            data = std::move(next.data);
            dims = std::move(next.dims);
            strides = std::move(next.strides);
            ndim = next.ndim;
            count = next.count;
        });
    }

    // Iterator at `position` (one index per stored axis) stepping along the
    // last axis. Indices are the caller's to keep in range.
    CStrideIterator<T> Begin(const std::vector<Index>& position) {
        return CStrideIterator<T>(data.data() + Offset(position), LastStride());
    }

    CStrideIteratorConst<T> Begin(const std::vector<Index>& position) const {
        return CStrideIteratorConst<T>(data.data() + Offset(position), LastStride());
    }

    // Element (i, j) of the view; no range check.
    T& At(Index i, Index j) { return data[ViewOffset(i, j)]; }
    const T& At(Index i, Index j) const { return data[ViewOffset(i, j)]; }

    // Element (i, 0) of the view; in a transposed view the row's further
    // elements lie dims[1] apart.
    T& GetRowBegin(Index i) { return data[ViewOffset(i, 0)]; }
    const T& GetRowBegin(Index i) const { return data[ViewOffset(i, 0)]; }

    // Extents of the view (0 for an empty matrix).
    Index Rows() const { return count == 0 ? 0 : dims[axisOrder.first]; }
    Index Cols() const { return count == 0 ? 0 : dims[axisOrder.second]; }

    // Physical transpose; afterwards axisOrder is (0, 1). A transposed view
    // becomes a normal matrix showing the same elements.
    void TransposeStorage() {
        axisOrder = {0, 1};
        if (count == 0) {
            Assign(MakeLayout({0, 0}));
            return;
        }
        const Index rows = dims[0];
        const Index cols = dims[1];
        CMatrix next;
        next.Assign(MakeLayout({cols, rows}));

        // Iterators are only advanced while another element follows, so they
        // never step past the storage.
        CStrideIteratorConst<T> sourceRow(data.data(), strides[0]);
        CStrideIterator<T> targetColumn(next.data.data(), next.strides[1]);
        for (Index r = 0; r < rows; ++r) {
            if (r != 0) {
                ++sourceRow;
                ++targetColumn;
            }
            CStrideIteratorConst<T> source(sourceRow.position, strides[1]);
            CStrideIterator<T> target(targetColumn.position, next.strides[0]);
            for (Index c = 0; c < cols; ++c) {
                if (c != 0) {
                    ++source;
                    ++target;
                }
                *target = *source;
            }
        }
        data = std::move(next.data);
        dims = std::move(next.dims);
        strides = std::move(next.strides);
        ndim = next.ndim;
        count = next.count;
    }

private:
    // At most three axes; kept in place so that sizing a matrix allocates
    // nothing beyond what its vectors lack.
    struct Layout {
        std::array<Index, 3> dims{};
        std::array<Index, 3> strides{};
        std::size_t axes = 0;
        Index count = 0;
    };

    // Extents, strides and element count, or the empty layout when an extent is
    // 0. A count beyond 64 bits is refused rather than wrapped to a small one.
    static Layout MakeLayout(std::initializer_list<Index> extents) {
        Layout layout;
        for (Index e : extents)
            if (e == 0) return layout;
        Index product = 1;
        layout.axes = extents.size();
        for (std::size_t a = extents.size(); a-- > 0;) {
            layout.strides[a] = product;
            if (__builtin_mul_overflow(product, *(extents.begin() + a), &product))
                throw std::length_error("matrix element count exceeds 64 bits");
        }
        std::copy(extents.begin(), extents.end(), layout.dims.begin());
        layout.count = product;
        return layout;
    }

    // Takes over a layout; only the allocations can throw, and they come first.
    void Assign(const Layout& layout) {
        if (layout.count == 0) {
            std::vector<T>().swap(data);
            dims.clear();
            strides.clear();
            ndim = 0;
            count = 0;
            return;
        }
        data.resize(layout.count);
        dims.assign(layout.dims.begin(), layout.dims.begin() + std::ptrdiff_t(layout.axes));
        strides.assign(layout.strides.begin(), layout.strides.begin() + std::ptrdiff_t(layout.axes));
        ndim = layout.axes;
        count = layout.count;
    }

    Index Offset(const std::vector<Index>& position) const {
        if (position.size() != ndim) Fail(ErrorSites::BeginPosition);
        Index offset = 0;
        for (std::size_t a = 0; a < position.size(); ++a) offset += position[a] * strides[a];
        return offset;
    }

    // An empty matrix has no last axis; its step of 0 is refused by the iterator.
    Index LastStride() const { return strides.empty() ? 0 : strides.back(); }

    Index ViewOffset(Index i, Index j) const {
        if (axisOrder.first == 1) return i + j * dims[1];
        return i * dims[axisOrder.second] + j;
    }
};

namespace detail {

template <class T>
void FillZero(CMatrix<T>& M) {
    std::fill(M.data.begin(), M.data.end(), T(0));
}

// SetSize for a matrix about to be filled through At: a transposed view gets
// its storage extents swapped, so (rows, cols) is the view and every write
// stays inside the storage.
template <class T>
void SetViewSize(CMatrix<T>& M, std::uint64_t rows, std::uint64_t cols) {
    if (M.axisOrder.first == 1)
        M.SetSize(cols, rows);
    else
        M.SetSize(rows, cols);
}

}  // namespace detail

// Where a matrix builder writes: SetSize(rows, cols, zero) sizes the view
// (zero-filled when asked; otherwise the builder writes every element), and
// At(i, j) names an element of it. This one writes a CMatrix; bindings
// supply their own for arrays they hand out.
template <class T>
class CMatrixTarget {
public:
    explicit CMatrixTarget(CMatrix<T>& M) : M_(M) {}

    void SetSize(std::uint64_t rows, std::uint64_t cols, bool /*zero*/) {
        detail::SetViewSize(M_, rows, cols);
        std::fill(M_.data.begin(), M_.data.end(), T(0));
    }

    T& At(std::uint64_t i, std::uint64_t j) { return M_.At(i, j); }

private:
    CMatrix<T>& M_;
};

}  // namespace Vek::GA

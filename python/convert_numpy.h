#pragma once
// Conversion between CMatrix and NumPy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "ga/matrix/matrix.h"
#include "names.h"

namespace mvext {

// An array argument of the build's dtype: anything NumPy can cast is taken
// (forced casting), in its own memory layout.
template <class T>
using NumpyArg = py::array_t<T, py::array::forcecast>;

// New row-major, contiguous array owning a copy of M's view (a transposed view
// is written out transposed); shape (0, 0) for an empty M.
template <class T>
py::array_t<T> MatrixToNumpy(const ga::CMatrix<T>& M) {
    const auto rows = static_cast<py::ssize_t>(M.Rows());
    const auto cols = static_cast<py::ssize_t>(M.Cols());
    py::array_t<T> out({rows, cols});
    auto view = out.template mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < rows; ++i)
        for (py::ssize_t j = 0; j < cols; ++j) view(i, j) = M.At(std::uint64_t(i), std::uint64_t(j));
    return out;
}

// New row-major, contiguous three-axis array owning a copy of O's elements.
// An empty O keeps no extents, so `extents` gives the shape; they must match a
// non-empty O.
template <class T>
py::array_t<T> TensorToNumpy(const ga::CMatrix<T>& O, const std::array<std::uint32_t, 3>& extents) {
    const std::uint64_t count = std::uint64_t(extents[0]) * extents[1] * extents[2];
    if (count != O.count || (O.count != 0 && (O.ndim != 3 || O.dims[0] != extents[0] || O.dims[1] != extents[1] ||
                                              O.dims[2] != extents[2])))
        throw std::logic_error("tensor extents do not match its storage");
    py::array_t<T> out({py::ssize_t(extents[0]), py::ssize_t(extents[1]), py::ssize_t(extents[2])});
    std::copy(O.data.begin(), O.data.end(), out.mutable_data());
    return out;
}

// A matrix target (see ga/matrix/matrix.h) that is a new row-major NumPy
// array, so a builder writes its result straight into the array handed out;
// shape (0, 0) when either extent is 0, as for an empty CMatrix.
template <class T>
class NumpyTarget {
public:
    void SetSize(std::uint64_t rows, std::uint64_t cols, bool zero) {
        if (rows == 0 || cols == 0) rows = cols = 0;
        array = py::array_t<T>({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)});
        data_ = array.mutable_data();
        cols_ = cols;
        if (zero && rows != 0) std::fill_n(data_, rows * cols, T(0));
    }

    T& At(std::uint64_t i, std::uint64_t j) { return data_[i * cols_ + j]; }

    py::array_t<T> array;

private:
    T* data_ = nullptr;
    std::uint64_t cols_ = 0;
};

// Two-axis view of an array argument; any other number of axes raises the
// binding layer's ValueError.
template <class T>
auto Unchecked2(const NumpyArg<T>& arr) {
    return arr.template unchecked<2>();
}

// The first `cols` columns of a two-axis array, read through its strides.
template <class T>
ga::CMatrix<T> NumpyToMatrix(const NumpyArg<T>& arr, std::uint64_t cols) {
    const auto view = Unchecked2(arr);
    ga::CMatrix<T> M;
    M.SetSize(std::uint64_t(view.shape(0)), std::min(cols, std::uint64_t(view.shape(1))));
    for (py::ssize_t i = 0; i < py::ssize_t(M.Rows()); ++i)
        for (py::ssize_t j = 0; j < py::ssize_t(M.Cols()); ++j) M.At(std::uint64_t(i), std::uint64_t(j)) = view(i, j);
    return M;
}

template <class T>
ga::CMatrix<T> NumpyToMatrix(const NumpyArg<T>& arr) {
    return NumpyToMatrix(arr, std::uint64_t(Unchecked2(arr).shape(1)));
}

}  // namespace mvext

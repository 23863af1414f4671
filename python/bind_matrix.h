/*
 * Wraps the library's matrix-side operations for Python: coefficient columns to and from NumPy
 * arrays, blade masks, product matrices and tensors, blade-set predictions and the multiplicative
 * inverse. Id lists from Python are validated and, where the library wants one, turned into a
 * blade mask before the library runs. Dense results are built in a CMatrix and handed to
 * MatrixToNumpy, while the batch and stacked forms write into a NumpyTarget whose array is
 * returned. Involution names go through lenient parsing, except for product tensors, where the
 * library parses them. The registrations at the end bind inv here only for builds that are not
 * integer builds.
 */
#pragma once
// Python-facing operations on matrices, blade masks, product matrices,
// predictions and the general inverse.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "convert_numpy.h"
#include "ga/matrix/blade_mask.h"
#include "ga/matrix/inverse.h"
#include "ga/matrix/matrix.h"
#include "ga/matrix/prediction.h"
#include "ga/matrix/product_matrix.h"
#include "ga/matrix/product_tensor.h"
#include "registry.h"

namespace mvext {

// Id lists from Python become masks over the build's blade type before the library reads them.
template <class MV>
using MaskOf = ga::CBladeMask<typename MV::Blade>;

// Dense matrices hold the build's scalar type, so arrays returned to NumPy carry that dtype.
template <class MV>
using MatrixOf = ga::CMatrix<typename MV::Scalar>;

using IdList = std::vector<std::uint32_t>;

// Every id of a list must name a blade of the algebra (ValueError otherwise).
template <class MV>
MaskOf<MV> MaskFromIdList(const IdList& ids) {
    RequireValidIdList<MV>(ids);
    // Validation comes first, so FromIds only ever sees ids inside the algebra.
    return MaskOf<MV>::FromIds(ids);
}

// ---- Conversion and blade masks ----

template <class MV>
py::array_t<typename MV::Scalar> PyToMatrix(const MV& a, const IdList& blade_ids) {
    // Only the requested ids are read, so stored ids beyond the algebra do no harm.
    const auto mask = MaskFromIdList<MV>(blade_ids);
    // ToMatrix fills M from a's coefficients at the masked ids. The docstring gives the result
    // shape as (n, 1) for n ids.
    MatrixOf<MV> M;
    ga::ToMatrix(M, a, mask);
    return MatrixToNumpy(M);
}

// The list's multivectors are read in place and the result written straight
// into the array.
template <class MV>
py::array_t<typename MV::Scalar> PyToMatrixBatch(const MVList<MV>& mvs, const IdList& blade_ids) {
    // The mask is built before the library writes anything, so an invalid id raises before any
    // output exists.
    const auto mask = MaskFromIdList<MV>(blade_ids);
    NumpyTarget<typename MV::Scalar> out;
    // The row count is taken from the id list itself.
    ga::ToMatrixBatchInto(out, mvs, mask, blade_ids.size());
    // out.array is a member, so returning it needs an explicit std::move, because the implicit
    // move on return applies only to whole local objects.
    return std::move(out.array);
}

template <class MV>
MV PyFromMatrix(const NumpyArg<typename MV::Scalar>& arr, const IdList& blade_ids) {
    // The view is used here only to read the shape before conversion.
    const auto view = Unchecked2(arr);
    // The row check precedes id validation, so a length mismatch raises RuntimeError even when ids
    // are also invalid. For example, 3 ids with a (2, 1) array fail here.
    if (std::uint64_t(view.shape(0)) != blade_ids.size())
        throw std::runtime_error("from_matrix: array rows != len(blade_ids)");
    const auto mask = MaskFromIdList<MV>(blade_ids);
    // A (3, 0) array with 3 ids stops here with ValueError, while a (0, 0) array with no ids
    // passes on.
    if (view.shape(0) != 0 && view.shape(1) == 0) throw py::value_error("from_matrix: array has no columns");
    const auto M = NumpyToMatrix(arr, 1);
    MV r;
    ga::ToMultivector(r, M, mask);
    // Unlike the batch form, the single result goes through Pruned.
    return Pruned(std::move(r));
}

template <class MV>
std::vector<MV> PyFromMatrixBatch(const NumpyArg<typename MV::Scalar>& arr, const IdList& blade_ids) {
    // Unlike from_matrix, a batch array with rows but no columns is not rejected here, and
    // shape(1) is handed on as the column count.
    const auto view = Unchecked2(arr);
    if (std::uint64_t(view.shape(0)) != blade_ids.size())
        throw std::runtime_error("from_matrix_batch: array rows != len(blade_ids)");
    const auto mask = MaskFromIdList<MV>(blade_ids);
    return ga::NonzeroColumnsToMultivectors(NumpyToMatrix(arr), mask, std::uint64_t(view.shape(1)));
}

template <class MV>
IdList PyBladeMask(const MV& a, bool only_nonzero) {
    // The mask is built from stored ids, so every one of them must fit it.
    RequireValidIds(a);
    // only_nonzero is forwarded to FromMultivector, and the binding defaults it to True.
    return MaskOf<MV>::FromMultivector(a, only_nonzero).Ids();
}

// ---- Product matrices, predictions, inverse ----

// Only "rev" and "conj" select an involution; every other name means none.
inline ga::EInvolution InvolutionFromName(const std::string& name) {
    // The default "id" in the argument lists below therefore means no involution, as would
    // "reverse" or an empty string.
    return ga::ParseInvolution(name, ga::EUnknownInvolution::MeansIdentity);
}

// After the masks come left_to_right, then the left and right involutions, in the order of the
// Python arguments.
template <class MV>
using SingleProductMatrix = void (*)(MatrixOf<MV>&, const MV&, const MaskOf<MV>&, const MaskOf<MV>&, bool,
                                     ga::EInvolution, ga::EInvolution);
// Like the single form, plus a mask restricting which blades of a take part, placed before the
// column and row masks.
template <class MV>
using MaskedProductMatrix = void (*)(MatrixOf<MV>&, const MV&, const MaskOf<MV>&, const MaskOf<MV>&, const MaskOf<MV>&,
                                     bool, ga::EInvolution, ga::EInvolution);
// Writes into a NumpyTarget for a whole list of multivectors and takes no involutions.
template <class MV>
using StackedProductMatrix = void (*)(NumpyTarget<typename MV::Scalar>&, const MVList<MV>&, const MaskOf<MV>&,
                                      const MaskOf<MV>&, bool);

// Stored ids of `a` outside the algebra are left to the library: the single and
// stacked forms fail in GetIndex when such an id meets a column, the masked
// form never reads them.
template <class MV, SingleProductMatrix<MV> Build>
py::array_t<typename MV::Scalar> PyProductMatrix(const MV& a, const IdList& col_ids, const IdList& row_ids,
                                                 bool left_to_right, const std::string& left_inv,
                                                 const std::string& right_inv) {
    // Columns are validated before rows, so with both lists bad the column error is the one
    // raised.
    const auto cols = MaskFromIdList<MV>(col_ids);
    const auto rows = MaskFromIdList<MV>(row_ids);
    MatrixOf<MV> M;
    // A misspelt name such as "revv" gives the product with no involution rather than an error.
    Build(M, a, cols, rows, left_to_right, InvolutionFromName(left_inv), InvolutionFromName(right_inv));
    return MatrixToNumpy(M);
}

template <class MV, MaskedProductMatrix<MV> Build>
py::array_t<typename MV::Scalar> PyProductMatrixMasked(const MV& a, const IdList& a_ids, const IdList& col_ids,
                                                       const IdList& row_ids, bool left_to_right,
                                                       const std::string& left_inv, const std::string& right_inv) {
    // Three lists are validated in turn: the a-ids, then the columns, then the rows.
    const auto aMask = MaskFromIdList<MV>(a_ids);
    const auto cols = MaskFromIdList<MV>(col_ids);
    const auto rows = MaskFromIdList<MV>(row_ids);
    MatrixOf<MV> M;
    Build(M, a, aMask, cols, rows, left_to_right, InvolutionFromName(left_inv), InvolutionFromName(right_inv));
    return MatrixToNumpy(M);
}

template <class MV, StackedProductMatrix<MV> Build>
py::array_t<typename MV::Scalar> PyProductMatrixArray(const MVList<MV>& mvs, const IdList& col_ids,
                                                      const IdList& row_ids, bool left_to_right) {
    const auto cols = MaskFromIdList<MV>(col_ids);
    const auto rows = MaskFromIdList<MV>(row_ids);
    NumpyTarget<typename MV::Scalar> out;
    // left_to_right applies to every multivector of the list alike, choosing A*X against X*A as
    // the docstrings' "(or X*A)" forms show.
    Build(out, mvs, cols, rows, left_to_right);
    return std::move(out.array);
}

// Works on raw id lists: a-ids, column ids, then the left_to_right and complete flags.
template <class MV>
using ForwardFromIds = IdList (*)(const IdList&, const IdList&, bool, bool);
// Takes a-ids and c-ids and, per the docstrings, returns the largest id list the unknown operand
// may hold.
template <class MV>
using InverseFromIds = IdList (*)(const IdList&, const IdList&, bool);
template <class MV>
using ForwardFromMultivector = void (*)(MaskOf<MV>&, const MV&, const MaskOf<MV>&, bool, bool);

template <class MV, ForwardFromIds<MV> Predict>
IdList PyPredictFromIds(const IdList& a_ids, const IdList& col_ids, bool left_to_right, bool complete) {
    // Both lists are checked as plain lists, with no mask built, and the predictor gets them
    // exactly as Python sent them, with order and duplicates included.
    RequireValidIdList<MV>(a_ids);
    RequireValidIdList<MV>(col_ids);
    return Predict(a_ids, col_ids, left_to_right, complete);
}

template <class MV, InverseFromIds<MV> Predict>
IdList PyPredictInverse(const IdList& a_ids, const IdList& c_ids, bool left_to_right) {
    RequireValidIdList<MV>(a_ids);
    RequireValidIdList<MV>(c_ids);
    return Predict(a_ids, c_ids, left_to_right);
}

// The blade set of `a` is built from its stored ids, so each must fit the mask.
template <class MV, ForwardFromMultivector<MV> Predict>
IdList PyPredictFromMultivector(const MV& a, const IdList& col_ids, bool left_to_right, bool complete) {
    RequireValidIds(a);
    const auto cols = MaskFromIdList<MV>(col_ids);
    MaskOf<MV> out;
    // out starts as an empty mask that Predict fills, and its ids go back as a Python list.
    Predict(out, a, cols, left_to_right, complete);
    return out.Ids();
}

template <class MV>
MV PyInverse(const MV& a) {
    RequireValidIds(a);
    MV r;
    // Any status other than Ok raises the same RuntimeError, and r is discarded.
    if (ga::Inverse(r, a) != ga::EInverseStatus::Ok) throw std::runtime_error("Multivector is not invertible");
    return Pruned(std::move(r));
}

// ---- Involution matrices and product tensors ----

template <class MV>
using InvolutionMatrix = void (*)(MatrixOf<MV>&, const IdList&);

template <class MV, InvolutionMatrix<MV> Build>
py::array_t<typename MV::Scalar> PyInvolutionMatrix(const IdList& mask_ids) {
    RequireValidIdList<MV>(mask_ids);
    MatrixOf<MV> M;
    // Build receives the validated ids as a list, not a mask. The docstrings describe a diagonal
    // of +1 and -1 entries.
    Build(M, mask_ids);
    return MatrixToNumpy(M);
}

// The library parses the names strictly, unlike InvolutionFromName.
template <class MV>
py::array_t<typename MV::Scalar> PyProductTensor(const IdList& a_ids, const IdList& b_ids, const IdList& c_ids,
                                                 bool left_to_right, const std::string& left_inv,
                                                 const std::string& right_inv, const std::string& c_inv,
                                                 const std::string& product) {
    // product_tensor_gp, _ip and _op all bind this one function. Only the default of the trailing
    // _product argument differs, and a caller may still pass it explicitly.
    RequireValidIdList<MV>(a_ids);
    RequireValidIdList<MV>(b_ids);
    RequireValidIdList<MV>(c_ids);
    MatrixOf<MV> O;
    // All four names reach EvalProductTensor as strings, and it returns the extents of the tensor
    // it wrote into O.
    const auto extents = ga::EvalProductTensor<typename MV::Blade>(O, a_ids, b_ids, c_ids, left_to_right, left_inv,
                                                                   right_inv, c_inv, product);
    // TensorToNumpy uses those extents to give O the O[k,i,j] shape the docstrings describe.
    return TensorToNumpy(O, extents);
}

// ---- Registration: one Def per module function ----

#define MVEXT_PRODUCT_MATRIX_ARGS                                                                                      \
    py::arg("a"), py::arg("col_ids"), py::arg("row_ids"), py::arg("left_to_right") = true, py::arg("left_inv") = "id", \
                                                          py::arg("right_inv") = "id"
// With left_to_right true and both involutions "id", a call with only a, col_ids and row_ids gives
// the plain product matrix of A*X.
#define MVEXT_PRODUCT_MATRIX_MASKED_ARGS                                    \
    py::arg("a"), py::arg("a_ids"), py::arg("col_ids"), py::arg("row_ids"), \
        py::arg("left_to_right") = true, py::arg("left_inv") = "id", py::arg("right_inv") = "id"
// Exposes no involution, matching StackedProductMatrix, which takes none.
#define MVEXT_PRODUCT_MATRIX_ARRAY_ARGS \
    py::arg("mvs"), py::arg("col_ids"), py::arg("row_ids"), py::arg("left_to_right") = true
// first names the leading argument, "a_ids" or "a", so the id-level and multivector-level
// predictors share one list. complete defaults to False.
#define MVEXT_PREDICT_ARGS(first) \
    py::arg(first), py::arg("col_ids"), py::arg("left_to_right") = true, py::arg("complete") = false
// The inverse predictors take no complete flag.
#define MVEXT_PREDICT_INVERSE_ARGS py::arg("a_ids"), py::arg("c_ids"), py::arg("left_to_right") = true

// Conversion and blade masks

MVEXT_DEF(to_matrix, &PyToMatrix<MV>, py::arg("a"), py::arg("blade_ids"),
          "Extract coefficient column of a as a (n,1) numpy array.")
MVEXT_DEF(to_matrix_batch, &PyToMatrixBatch<MV>, py::arg("mvs"), py::arg("blade_ids"),
          "Extract coefficients of a list of MVs into an (n_blades, n_mvs) array.")
MVEXT_DEF(from_matrix, &PyFromMatrix<MV>, py::arg("arr"), py::arg("blade_ids"),
          "Reconstruct a DynMV from a (n,1) numpy array and blade_ids.")
MVEXT_DEF(from_matrix_batch, &PyFromMatrixBatch<MV>, py::arg("arr"), py::arg("blade_ids"),
          "Reconstruct a list of DynMV from an (n_blades, n_mvs) array.")
MVEXT_DEF(blade_mask, &PyBladeMask<MV>, py::arg("a"), py::arg("only_nonzero") = true,
          "Return sorted list of blade ids present in a.")

// Inverse (the integer build's inv takes a modulus)

template <class MV>
    requires(!kIntegerBuild<MV>)
struct Def<MV, Fn::inv> {
    // The requires clause keeps this specialization to builds that are not integer builds. The
    // integer build's inv takes a modulus instead, as mvext_e3m0_whole.cpp notes.
    static constexpr bool kBuilt = true;
    static void Register(py::module_& m) { m.def("inv", &PyInverse<MV>, py::arg("a"), "Multiplicative inverse"); }
};

// Blade-set predictions

MVEXT_DEF(product_blade_mask_gp_a, &PyPredictFromIds<MV, &ga::EvalProductBladeMask_GP<typename MV::Blade>>,
          MVEXT_PREDICT_ARGS("a_ids"), "Predict output blade ids of GP from A-mask and B-mask.")
MVEXT_DEF(product_blade_mask_ip_a, &PyPredictFromIds<MV, &ga::EvalProductBladeMask_IP<typename MV::Blade>>,
          MVEXT_PREDICT_ARGS("a_ids"), "Predict output blade ids of IP from A-mask and B-mask.")
MVEXT_DEF(product_blade_mask_op_a, &PyPredictFromIds<MV, &ga::EvalProductBladeMask_OP<typename MV::Blade>>,
          MVEXT_PREDICT_ARGS("a_ids"), "Predict output blade ids of OP from A-mask and B-mask.")
MVEXT_DEF(product_blade_mask_inv_gp, &PyPredictInverse<MV, &ga::EvalProductBladeMaskInv_GP<typename MV::Blade>>,
          MVEXT_PREDICT_INVERSE_ARGS, "Predict maximal B-mask blade ids for A*X=C from A-mask and C-mask.")
MVEXT_DEF(product_blade_mask_inv_ip, &PyPredictInverse<MV, &ga::EvalProductBladeMaskInv_IP<typename MV::Blade>>,
          MVEXT_PREDICT_INVERSE_ARGS, "Predict maximal B-mask blade ids for A|X=C from A-mask and C-mask.")
MVEXT_DEF(product_blade_mask_inv_op, &PyPredictInverse<MV, &ga::EvalProductBladeMaskInv_OP<typename MV::Blade>>,
          MVEXT_PREDICT_INVERSE_ARGS, "Predict maximal B-mask blade ids for A^X=C from A-mask and C-mask.")
MVEXT_DEF(product_blade_mask_gp,
          &PyPredictFromMultivector<MV, &ga::EvalProductBladeMask_GP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PREDICT_ARGS("a"), "Predict output blade ids of geometric product A*X (or X*A).")
MVEXT_DEF(product_blade_mask_ip,
          &PyPredictFromMultivector<MV, &ga::EvalProductBladeMask_IP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PREDICT_ARGS("a"), "Predict output blade ids of inner product A|X (or X|A).")
MVEXT_DEF(product_blade_mask_op,
          &PyPredictFromMultivector<MV, &ga::EvalProductBladeMask_OP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PREDICT_ARGS("a"), "Predict output blade ids of outer product A^X (or X^A).")

// Product matrices

MVEXT_DEF(product_matrix_gp, &PyProductMatrix<MV, &ga::EvalProductMatrix_GP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_ARGS, "Build geometric product matrix M: M*vec(X)=vec(A*X) (or X*A).")
MVEXT_DEF(product_matrix_ip, &PyProductMatrix<MV, &ga::EvalProductMatrix_IP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_ARGS, "Build inner product matrix M: M*vec(X)=vec(A|X) (or X|A).")
MVEXT_DEF(product_matrix_op, &PyProductMatrix<MV, &ga::EvalProductMatrix_OP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_ARGS, "Build outer product matrix M: M*vec(X)=vec(A^X) (or X^A).")
MVEXT_DEF(product_matrix_gp_masked,
          &PyProductMatrixMasked<MV, &ga::EvalProductMatrix_GP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_MASKED_ARGS, "Build geometric product matrix restricting which blades of A participate.")
MVEXT_DEF(product_matrix_ip_masked,
          &PyProductMatrixMasked<MV, &ga::EvalProductMatrix_IP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_MASKED_ARGS, "Build inner product matrix restricting which blades of A participate.")
MVEXT_DEF(product_matrix_op_masked,
          &PyProductMatrixMasked<MV, &ga::EvalProductMatrix_OP<typename MV::Scalar, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_MASKED_ARGS, "Build outer product matrix restricting which blades of A participate.")
MVEXT_DEF(product_matrix_array_gp,
          &PyProductMatrixArray<
              MV, &ga::EvalProductMatrixArrayInto_GP<NumpyTarget<typename MV::Scalar>, MVList<MV>, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_ARRAY_ARGS, "Build stacked geometric product matrix from list of MVs.")
MVEXT_DEF(product_matrix_array_ip,
          &PyProductMatrixArray<
              MV, &ga::EvalProductMatrixArrayInto_IP<NumpyTarget<typename MV::Scalar>, MVList<MV>, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_ARRAY_ARGS, "Build stacked inner product matrix from list of MVs.")
MVEXT_DEF(product_matrix_array_op,
          &PyProductMatrixArray<
              MV, &ga::EvalProductMatrixArrayInto_OP<NumpyTarget<typename MV::Scalar>, MVList<MV>, typename MV::Blade>>,
          MVEXT_PRODUCT_MATRIX_ARRAY_ARGS, "Build stacked outer product matrix from list of MVs.")

// Involution matrices and product tensors (one operation under three names)

MVEXT_DEF(product_matrix_rev,
          &PyInvolutionMatrix<MV, &ga::EvalProductMatrix_Reverse<typename MV::Blade, typename MV::Scalar>>,
          py::arg("mask_ids"), "Build diagonal reverse product matrix: M[i,i] = +-1 by grade.")
MVEXT_DEF(product_matrix_conj,
          &PyInvolutionMatrix<MV, &ga::EvalProductMatrix_Conjugate<typename MV::Blade, typename MV::Scalar>>,
          py::arg("mask_ids"), "Build diagonal conjugate product matrix: M[i,i] = +-1 by grade and signature.")

#define MVEXT_PRODUCT_TENSOR_ARGS(product)                                                                             \
    py::arg("a_ids"), py::arg("b_ids"), py::arg("c_ids"), py::arg("left_to_right") = true, py::arg("left_inv") = "id", \
                                                          py::arg("right_inv") = "id", py::arg("c_inv") = "id",        \
                                                          py::arg("_product") = product
MVEXT_DEF(product_tensor_gp, &PyProductTensor<MV>, MVEXT_PRODUCT_TENSOR_ARGS("gp"),
          "Build the 3D geometric-product tensor O[k,i,j] from blade masks.")
MVEXT_DEF(product_tensor_ip, &PyProductTensor<MV>, MVEXT_PRODUCT_TENSOR_ARGS("ip"),
          "Build the 3D inner-product tensor O[k,i,j] from blade masks.")
MVEXT_DEF(product_tensor_op, &PyProductTensor<MV>, MVEXT_PRODUCT_TENSOR_ARGS("op"),
          "Build the 3D outer-product tensor O[k,i,j] from blade masks.")
#undef MVEXT_PRODUCT_TENSOR_ARGS

#undef MVEXT_PREDICT_INVERSE_ARGS
#undef MVEXT_PREDICT_ARGS
#undef MVEXT_PRODUCT_MATRIX_ARRAY_ARGS
#undef MVEXT_PRODUCT_MATRIX_MASKED_ARGS
#undef MVEXT_PRODUCT_MATRIX_ARGS
}  // namespace mvext

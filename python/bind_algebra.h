/*
 * Wraps the library's algebra operations for Python through a few templates that take the library
 * function itself as a template argument. A call checks ids, runs the operation into a fresh
 * result and prunes a multivector result. Entry-wise arithmetic skips the id check. Scalar,
 * boolean, grade-list and factorization results come back without Pruned. Flagged kernels take a
 * bool after each operand that chooses whether the involution is applied to it. The MVEXT_DEF
 * lines pair each Python name with its wrapper, argument names and docstring, and some docstrings
 * are chosen by kIntegerBuild at compile time.
 */
#pragma once
// Python-facing operations on multivectors: products, involutions, grades,
// duals, arithmetic, norms and tests, and the blade operations. Each one
// converts, calls the library, prunes a multivector result and hands it back.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "convert.h"
#include "ga/blade_ops.h"
#include "ga/entrywise.h"
#include "ga/factorize.h"
#include "ga/involutions.h"
#include "ga/products.h"
#include "ga/versor.h"
#include "registry.h"

namespace mvext {

// Operations that apply the blade rules check the ids first; a multivector
// result is pruned. Op returns its result, a kernel writes it into r.

template <class MV>
using Unary = MV (*)(const MV&);

// Library operations that return a new multivector from two operands, such as Join, Meet, Project
// and Reject, are bound through PyBinary.
template <class MV>
using Binary = MV (*)(const MV&, const MV&);

// Writes into its first argument. GetDual and GetLeftDual are bound through this form.
template <class MV>
using UnaryKernel = void (*)(MV&, const MV&);

// The result comes first, then the two operands. GeometricProduct, OuterProduct, InnerProduct and
// VersorProduct all fit this shape.
template <class MV>
using Kernel = void (*)(MV&, const MV&, const MV&);

// Each bool follows the operand it governs, and true applies the involution to that operand:
// VersorProduct calls GeometricProductRev(result, vx, false, v, true) to get vx * rev(v).
template <class MV>
using FlaggedKernel = void (*)(MV&, const MV&, bool, const MV&, bool);

// Because Op is a template argument, not a runtime pointer, each bound library function gets its
// own instantiation with an ordinary signature that pybind11 can register.
template <class MV, Unary<MV> Op>
MV PyUnary(const MV& a) {
    RequireValidIds(a);
    return Pruned(Op(a));
}

template <class MV, Binary<MV> Op>
MV PyBinary(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    return Pruned(Op(a, b));
}

template <class MV, UnaryKernel<MV> K>
MV PyUnaryKernel(const MV& a) {
    RequireValidIds(a);
    // r starts default-constructed and the kernel fills it. It is never one of the operands.
    MV r;
    K(r, a);
    return Pruned(std::move(r));
}

template <class MV, Kernel<MV> K>
MV PyProduct(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    // A fresh r keeps the result apart from both operands, which VersorProduct requires (it
    // asserts IsDistinct on result and operands). Passing a or b as the result would break that.
    MV r;
    K(r, a, b);
    return Pruned(std::move(r));
}

template <class MV, FlaggedKernel<MV> K>
MV PyFlaggedProduct(const MV& a, bool fa, const MV& b, bool fb) {
    RequireValidIds(a, b);
    MV r;
    // fa and fb are forwarded untouched, so the Python arguments rev_a/rev_b or conj_a/conj_b
    // alone decide which operand gets the involution.
    K(r, a, fa, b, fb);
    return Pruned(std::move(r));
}

template <class MV>
typename MV::Scalar PySp(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    // The scalar product comes back as a bare value of the build's scalar type, so there is
    // nothing to prune.
    return ga::ScalarProduct(a, b);
}

template <class MV>
MV PyGradeProj(const MV& a, std::uint32_t grade) {
    // The grade is passed on unchanged, with no range check against the dimension here.
    RequireValidIds(a);
    return Pruned(ga::GetGradeProjection(a, grade));
}

template <class MV>
std::vector<unsigned> PyGrades(const MV& a) {
    RequireValidIds(a);
    // The vector reaches Python as a list through pybind11/stl.h. The ascending order the
    // docstring promises rests on GetGrades.
    return ga::GetGrades(a);
}

template <class MV>
bool PyIsGrade(const MV& a, std::uint32_t grade) {
    RequireValidIds(a);
    return ga::IsGrade(a, grade);
}

// ---- Entry-wise arithmetic, norms and tests (any stored id is an entry) ----

template <class MV>
MV PyAdd(const MV& a, const MV& b) {
    // Uses the multivector's own operator. The sum is pruned like the product results, although
    // neither operand's ids are checked.
    return Pruned(a + b);
}

template <class MV>
MV PySub(const MV& a, const MV& b) {
    return Pruned(a - b);
}

template <class MV>
MV PyNeg(const MV& a) {
    return ga::GetNegation(a);
}

template <class MV>
MV PyScale(const MV& a, typename MV::Scalar s) {
    return Pruned(ga::GetScaled(a, s));
}

template <class MV>
typename MV::Scalar PyScalarPart(const MV& a) {
    // Id 0 is the scalar blade, the same key ScaleOf in versor.h looks up as the scalar part.
    return a.ValueOr0(0);
}

template <class MV>
typename MV::Scalar PyMagnitudeSq(const MV& a) {
    // Returned in the build's scalar type, so the integer build gives an integer sum of squares,
    // while magnitude always gives a float.
    return a.SumOfSquares();
}

template <class MV>
double PyMagnitude(const MV& a) {
    // The cast makes the Python result a float in every build, whatever type Magnitude returns.
    return double(a.Magnitude());
}

template <class MV>
bool PyIsZero(const MV& a) {
    return ga::IsZeroMultivector(a);
}

template <class MV>
bool PyIsScalar(const MV& a) {
    return ga::IsScalarMultivector(a);
}

template <class MV>
MV PyProjectTo(const MV& a, const MV& b) {
    // Neither operand's ids are checked here, so b may hold ids beyond the algebra and they still
    // count as entries.
    return Pruned(ga::ProjectTo(a, b));
}

// ---- Products ----

MVEXT_DEF(gp, &PyProduct<MV, &ga::GeometricProduct>, py::arg("a"), py::arg("b"),
          kIntegerBuild<MV> ? "Geometric product: a * b (integer arithmetic)" : "Geometric product: a * b")
MVEXT_DEF(op, &PyProduct<MV, &ga::OuterProduct>, py::arg("a"), py::arg("b"),
          kIntegerBuild<MV> ? "Outer (wedge) product: a ^ b (integer arithmetic)" : "Outer (wedge) product: a ^ b")
MVEXT_DEF(ip, &PyProduct<MV, &ga::InnerProduct>, py::arg("a"), py::arg("b"),
          kIntegerBuild<MV> ? "Inner product: a | b (integer arithmetic)" : "Inner product: a | b")
MVEXT_DEF(gp_rev, &PyFlaggedProduct<MV, &ga::GeometricProductRev>, py::arg("a"), py::arg("rev_a"), py::arg("b"),
          py::arg("rev_b"), "Geometric product with optional reverse on operands.")
MVEXT_DEF(gp_conj, &PyFlaggedProduct<MV, &ga::GeometricProductConj>, py::arg("a"), py::arg("conj_a"), py::arg("b"),
          py::arg("conj_b"), "Geometric product with optional conjugate on operands.")
MVEXT_DEF(ip_rev, &PyFlaggedProduct<MV, &ga::InnerProductRev>, py::arg("a"), py::arg("rev_a"), py::arg("b"),
          py::arg("rev_b"), "Inner product with optional reverse on operands.")
MVEXT_DEF(ip_conj, &PyFlaggedProduct<MV, &ga::InnerProductConj>, py::arg("a"), py::arg("conj_a"), py::arg("b"),
          py::arg("conj_b"), "Inner product with optional conjugate on operands.")
MVEXT_DEF(op_rev, &PyFlaggedProduct<MV, &ga::OuterProductRev>, py::arg("a"), py::arg("rev_a"), py::arg("b"),
          py::arg("rev_b"), "Outer product with optional reverse on operands.")
MVEXT_DEF(op_conj, &PyFlaggedProduct<MV, &ga::OuterProductConj>, py::arg("a"), py::arg("conj_a"), py::arg("b"),
          py::arg("conj_b"), "Outer product with optional conjugate on operands.")
MVEXT_DEF(sp, &PySp<MV>, py::arg("a"), py::arg("b"), "Scalar product (scalar part of geometric product).")

// ---- Involutions, grades, duals, versor product ----

MVEXT_DEF(rev, &PyUnary<MV, &ga::GetReverse>, py::arg("a"),
          "Reverse of a: reverses the order of basis vectors in each blade (negates grades 2, 3 mod 4).")
MVEXT_DEF(conj, &PyUnary<MV, &ga::GetConjugate>, py::arg("a"),
          "Clifford conjugate: rev(a) * (-1)^r, where r is the number of negative-metric basis vectors in "
          "each blade.")
MVEXT_DEF(grade_proj, &PyGradeProj<MV>, py::arg("a"), py::arg("grade"), "Extract grade-k part <A>_k.")
MVEXT_DEF(grades, &PyGrades<MV>, py::arg("a"),
          "Return the list of grades present in this multivector (0..dim), sorted ascending.")
MVEXT_DEF(is_grade, &PyIsGrade<MV>, py::arg("a"), py::arg("grade"),
          "Return True if all non-zero blades of the multivector are of the given grade.")
MVEXT_DEF(vp, &PyProduct<MV, &ga::VersorProduct>, py::arg("versor"), py::arg("b"),
          "Versor product: versor * b * reverse(versor).")
MVEXT_DEF(complement, &PyUnary<MV, &ga::GetComplement>, py::arg("a"),
          "Compute the unsigned complement: blade mask is bitwise XOR with pseudoscalar; "
          "complement(complement(A))=A for all dimensions and signatures.  This is a purely combinatorial "
          "operation, NOT the Clifford dual.  Use dual() for the geometrically correct dual.")
MVEXT_DEF(dual, &PyUnaryKernel<MV, &ga::GetDual>, py::arg("a"),
          "Compute the signed dual *A = A . I^{-1}. The dual-of-dual may introduce a sign depending on "
          "dimension and signature.  In G(3,0): *(a^b) = a x b (cross product).")
MVEXT_DEF(ldual, &PyUnaryKernel<MV, &ga::GetLeftDual>, py::arg("a"),
          "Compute the left dual I . A (left multiplication by the pseudoscalar, no inverse needed).  In "
          "G(3,0): I.(a^b) = -(a x b).")

// ---- Arithmetic, norms and tests ----

MVEXT_DEF(add, &PyAdd<MV>, py::arg("a"), py::arg("b"), "Component-wise addition: a + b.")
MVEXT_DEF(sub, &PySub<MV>, py::arg("a"), py::arg("b"), "Component-wise subtraction: a - b.")
MVEXT_DEF(neg, &PyNeg<MV>, py::arg("a"), "Unary negation: -a.")
MVEXT_DEF(scale, &PyScale<MV>, py::arg("a"), py::arg("s"), "Scalar scaling: s * a.")
MVEXT_DEF(scalar, &PyScalarPart<MV>, py::arg("a"), "Return the scalar coefficient of a.")
MVEXT_DEF(magnitude_sq, &PyMagnitudeSq<MV>, py::arg("a"), "Return sum of squared coefficients.")
MVEXT_DEF(magnitude, &PyMagnitude<MV>, py::arg("a"), "Return sqrt(sum of squared coefficients).")
MVEXT_DEF(is_zero, &PyIsZero<MV>, py::arg("a"), "Return True if all blades are zero.")
MVEXT_DEF(is_scalar, &PyIsScalar<MV>, py::arg("a"), "Return True if only the scalar blade is non-zero.")
MVEXT_DEF(project_to, &PyProjectTo<MV>, py::arg("a"), py::arg("b"),
          "Restrict a to the blade set of b (retain only blades present in b).")

// ---- Blade inverse, projection, rejection, factorization, join, meet ----

template <class MV>
using ListOp = void (*)(std::vector<MV>&, const MV&, const std::vector<MV>&);

// Each element against blade n. An empty list gives an empty list whatever n
// holds, so n is checked only when there is an element. The results stay
// unpruned.
template <class MV, ListOp<MV> Op>
std::vector<MV> PyBladeList(const std::vector<MV>& vec_a, const MV& n) {
    // Every element is checked before n, so a bad element is reported even when n is bad too.
    for (const MV& a : vec_a) RequireValidIds(a);
    if (!vec_a.empty()) RequireValidIds(n);
    std::vector<MV> out;
    // The library takes the blade before the list, the reverse of the Python order (vec_a, n). out
    // starts empty and Op fills it.
    Op(out, n, vec_a);
    return out;
}

// Factors and the versor split come back unpruned.
template <class MV>
std::vector<MV> PyBladeFactorize(const MV& a) {
    RequireValidIds(a);
    // FactorizeBlade's vector reaches Python as a list of multivectors.
    return ga::FactorizeBlade(a);
}

template <class MV>
std::pair<MV, std::vector<MV>> PyBladeFactorizeVersor(const MV& a) {
    RequireValidIds(a);
    // In double builds FactorizeVersor may run again on a / |a| and multiply the scale by |a|,
    // while integer builds make one run. The pair reaches Python as a tuple (scale, factors), and
    // the scale is a multivector holding only id 0.
    return ga::FactorizeVersor(a);
}

// blade_inverse and blade_pseudo_inverse go through PyUnary, and join, meet, blade_project and
// blade_reject go through PyBinary, so unlike the factorizations their results are pruned.
MVEXT_DEF(blade_inverse, &PyUnary<MV, &ga::InverseBlade>, py::arg("a"),
          "Compute the inverse of a blade: A^{-1} = reverse(A) / IP(A, reverse(A)).")
MVEXT_DEF(blade_pseudo_inverse, &PyUnary<MV, &ga::PseudoInverseBlade>, py::arg("a"),
          "Compute the pseudo-inverse of a blade: A^{-1} = conjugate(A) / IP(A, conjugate(A)).")
MVEXT_DEF(blade_factorize, &PyBladeFactorize<MV>, py::arg("a"),
          "Factorize a blade into k normalized grade-1 vectors. Returns a list of DynMV.")
MVEXT_DEF(join, &PyBinary<MV, &ga::Join>, py::arg("a"), py::arg("b"),
          "Compute the join of two blades: the smallest-grade blade that contains both A and B.")
MVEXT_DEF(meet, &PyBinary<MV, &ga::Meet>, py::arg("a"), py::arg("b"),
          "Compute the meet of two blades: the largest-grade blade contained in both A and B.")
MVEXT_DEF(blade_factorize_versor, &PyBladeFactorizeVersor<MV>, py::arg("a"),
          "Factorize a versor into (scale, [factor_vectors]).")
MVEXT_DEF(blade_project, &PyBinary<MV, &ga::Project>, py::arg("a"), py::arg("n"),
          "Project a multivector onto a blade N_l: proj_N(A) = (A . N) N^-1, where N^-1 = conj(N) / "
          "IP(N, conj(N)).")
MVEXT_DEF(blade_project_vec, &PyBladeList<MV, &ga::Project>, py::arg("vec_a"), py::arg("n"),
          "Project each multivector in vec_a onto blade n.")
MVEXT_DEF(blade_reject, &PyBinary<MV, &ga::Reject>, py::arg("a"), py::arg("n"),
          "Compute the rejection from a blade N_l: rej_N(A) = A - proj_N(A).")
MVEXT_DEF(blade_reject_vec, &PyBladeList<MV, &ga::Reject>, py::arg("vec_a"), py::arg("n"),
          "Compute the rejection of each multivector in vec_a from blade n.")

}  // namespace mvext

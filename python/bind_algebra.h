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
#include "ga/arithmetic.h"
#include "ga/blade_ops.h"
#include "ga/factorize.h"
#include "ga/involutions.h"
#include "ga/products.h"
#include "ga/versor.h"
#include "registry.h"

namespace mvext {

namespace algebra {

using namespace Vek::GA;

template <class MV>
using Kernel = void (*)(MV&, const MV&, const MV&);

template <class MV>
using FlaggedKernel = void (*)(MV&, const MV&, bool, const MV&, bool);

template <class MV, Kernel<MV> K>
MV Product(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    MV r;
    K(r, a, b);
    return Pruned(std::move(r));
}

template <class MV, FlaggedKernel<MV> K>
MV FlaggedProduct(const MV& a, bool fa, const MV& b, bool fb) {
    RequireValidIds(a, b);
    MV r;
    K(r, a, fa, b, fb);
    return Pruned(std::move(r));
}

template <class MV>
typename MV::Scalar Sp(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    return ScalarProduct(a, b);
}

// ---- Involutions, grades, duals, versor product ----

template <class MV>
MV Rev(const MV& a) {
    RequireValidIds(a);
    return Pruned(GetReverse(a));
}

template <class MV>
MV Conj(const MV& a) {
    RequireValidIds(a);
    return Pruned(GetConjugate(a));
}

template <class MV>
MV GradeProj(const MV& a, std::uint32_t grade) {
    RequireValidIds(a);
    return Pruned(GetGradeProjection(a, grade));
}

template <class MV>
std::vector<unsigned> Grades(const MV& a) {
    RequireValidIds(a);
    return GetGrades(a);
}

template <class MV>
bool IsGradeOp(const MV& a, std::uint32_t grade) {
    RequireValidIds(a);
    return IsGrade(a, grade);
}

template <class MV>
MV Vp(const MV& versor, const MV& b) {
    RequireValidIds(versor, b);
    MV r;
    VersorProduct(r, versor, b);
    return Pruned(std::move(r));
}

template <class MV>
MV Complement(const MV& a) {
    RequireValidIds(a);
    return Pruned(GetComplement(a));
}

template <class MV>
MV Dual(const MV& a) {
    RequireValidIds(a);
    MV r;
    GetDual(r, a);
    return Pruned(std::move(r));
}

template <class MV>
MV LeftDual(const MV& a) {
    RequireValidIds(a);
    MV r;
    GetLeftDual(r, a);
    return Pruned(std::move(r));
}

// ---- Entry-wise arithmetic, norms and tests (any stored id is an entry) ----

template <class MV>
MV Add(const MV& a, const MV& b) {
    return Pruned(a + b);
}

template <class MV>
MV Sub(const MV& a, const MV& b) {
    return Pruned(a - b);
}

template <class MV>
MV Neg(const MV& a) {
    return GetNegation(a);
}

template <class MV>
MV Scale(const MV& a, typename MV::Scalar s) {
    return Pruned(GetScaled(a, s));
}

template <class MV>
typename MV::Scalar ScalarPart(const MV& a) {
    return a.ValueOr0(0);
}

template <class MV>
typename MV::Scalar MagnitudeSq(const MV& a) {
    return a.SumOfSquares();
}

template <class MV>
double Magnitude(const MV& a) {
    return double(a.Magnitude());
}

template <class MV>
bool IsZero(const MV& a) {
    return IsZeroMultivector(a);
}

template <class MV>
bool IsScalar(const MV& a) {
    return IsScalarMultivector(a);
}

template <class MV>
MV ProjectToOp(const MV& a, const MV& b) {
    return Pruned(ProjectTo(a, b));
}

}  // namespace algebra


// ---- Products ----

MVEXT_DEF(gp, &algebra::Product<MV, &Vek::GA::GeometricProduct>, py::arg("a"), py::arg("b"),
                  kIntegerBuild<MV> ? "Geometric product: a * b (integer arithmetic)" : "Geometric product: a * b")
MVEXT_DEF(op, &algebra::Product<MV, &Vek::GA::OuterProduct>, py::arg("a"), py::arg("b"),
                  kIntegerBuild<MV> ? "Outer (wedge) product: a ^ b (integer arithmetic)"
                                    : "Outer (wedge) product: a ^ b")
MVEXT_DEF(ip, &algebra::Product<MV, &Vek::GA::InnerProduct>, py::arg("a"), py::arg("b"),
                  kIntegerBuild<MV> ? "Inner product: a | b (integer arithmetic)" : "Inner product: a | b")
MVEXT_DEF(gp_rev, &algebra::FlaggedProduct<MV, &Vek::GA::GeometricProductRev>, py::arg("a"),
                  py::arg("rev_a"), py::arg("b"), py::arg("rev_b"),
                  "Geometric product with optional reverse on operands.")
MVEXT_DEF(gp_conj, &algebra::FlaggedProduct<MV, &Vek::GA::GeometricProductConj>, py::arg("a"),
                  py::arg("conj_a"), py::arg("b"), py::arg("conj_b"),
                  "Geometric product with optional conjugate on operands.")
MVEXT_DEF(ip_rev, &algebra::FlaggedProduct<MV, &Vek::GA::InnerProductRev>, py::arg("a"), py::arg("rev_a"),
                  py::arg("b"), py::arg("rev_b"), "Inner product with optional reverse on operands.")
MVEXT_DEF(ip_conj, &algebra::FlaggedProduct<MV, &Vek::GA::InnerProductConj>, py::arg("a"),
                  py::arg("conj_a"), py::arg("b"), py::arg("conj_b"),
                  "Inner product with optional conjugate on operands.")
MVEXT_DEF(op_rev, &algebra::FlaggedProduct<MV, &Vek::GA::OuterProductRev>, py::arg("a"), py::arg("rev_a"),
                  py::arg("b"), py::arg("rev_b"), "Outer product with optional reverse on operands.")
MVEXT_DEF(op_conj, &algebra::FlaggedProduct<MV, &Vek::GA::OuterProductConj>, py::arg("a"),
                  py::arg("conj_a"), py::arg("b"), py::arg("conj_b"),
                  "Outer product with optional conjugate on operands.")
MVEXT_DEF(sp, &algebra::Sp<MV>, py::arg("a"), py::arg("b"),
                  "Scalar product (scalar part of geometric product).")

// ---- Involutions, grades, duals, versor product ----

MVEXT_DEF(rev, &algebra::Rev<MV>, py::arg("a"),
                  "Reverse of a: reverses the order of basis vectors in each blade (negates grades 2, 3 mod 4).")
MVEXT_DEF(conj, &algebra::Conj<MV>, py::arg("a"),
                  "Clifford conjugate: rev(a) * (-1)^r, where r is the number of negative-metric basis vectors in "
                  "each blade.")
MVEXT_DEF(grade_proj, &algebra::GradeProj<MV>, py::arg("a"), py::arg("grade"), "Extract grade-k part <A>_k.")
MVEXT_DEF(grades, &algebra::Grades<MV>, py::arg("a"),
                  "Return the list of grades present in this multivector (0..dim), sorted ascending.")
MVEXT_DEF(is_grade, &algebra::IsGradeOp<MV>, py::arg("a"), py::arg("grade"),
                  "Return True if all non-zero blades of the multivector are of the given grade.")
MVEXT_DEF(vp, &algebra::Vp<MV>, py::arg("versor"), py::arg("b"),
                  "Versor product: versor * b * reverse(versor).")
MVEXT_DEF(complement, &algebra::Complement<MV>, py::arg("a"),
                  "Compute the unsigned complement: blade mask is bitwise XOR with pseudoscalar; "
                  "complement(complement(A))=A for all dimensions and signatures.  This is a purely combinatorial "
                  "operation, NOT the Clifford dual.  Use dual() for the geometrically correct dual.")
MVEXT_DEF(dual, &algebra::Dual<MV>, py::arg("a"),
                  "Compute the signed dual *A = A . I^{-1}. The dual-of-dual may introduce a sign depending on "
                  "dimension and signature.  In G(3,0): *(a^b) = a x b (cross product).")
MVEXT_DEF(ldual, &algebra::LeftDual<MV>, py::arg("a"),
                  "Compute the left dual I . A (left multiplication by the pseudoscalar, no inverse needed).  In "
                  "G(3,0): I.(a^b) = -(a x b).")

// ---- Arithmetic, norms and tests ----

MVEXT_DEF(add, &algebra::Add<MV>, py::arg("a"), py::arg("b"), "Component-wise addition: a + b.")
MVEXT_DEF(sub, &algebra::Sub<MV>, py::arg("a"), py::arg("b"), "Component-wise subtraction: a - b.")
MVEXT_DEF(neg, &algebra::Neg<MV>, py::arg("a"), "Unary negation: -a.")
MVEXT_DEF(scale, &algebra::Scale<MV>, py::arg("a"), py::arg("s"), "Scalar scaling: s * a.")
MVEXT_DEF(scalar, &algebra::ScalarPart<MV>, py::arg("a"), "Return the scalar coefficient of a.")
MVEXT_DEF(magnitude_sq, &algebra::MagnitudeSq<MV>, py::arg("a"), "Return sum of squared coefficients.")
MVEXT_DEF(magnitude, &algebra::Magnitude<MV>, py::arg("a"), "Return sqrt(sum of squared coefficients).")
MVEXT_DEF(is_zero, &algebra::IsZero<MV>, py::arg("a"), "Return True if all blades are zero.")
MVEXT_DEF(is_scalar, &algebra::IsScalar<MV>, py::arg("a"),
                  "Return True if only the scalar blade is non-zero.")
MVEXT_DEF(project_to, &algebra::ProjectToOp<MV>, py::arg("a"), py::arg("b"),
                  "Restrict a to the blade set of b (retain only blades present in b).")

// ---- Blade inverse, projection, rejection, factorization, join, meet ----

namespace blades {

template <class MV>
MV Inverse(const MV& a) {
    RequireValidIds(a);
    return Pruned(Vek::GA::InverseBlade(a));
}

template <class MV>
MV PseudoInverse(const MV& a) {
    RequireValidIds(a);
    return Pruned(Vek::GA::PseudoInverseBlade(a));
}

template <class MV>
MV Project(const MV& a, const MV& n) {
    RequireValidIds(a, n);
    return Pruned(Vek::GA::Project(a, n));
}

template <class MV>
MV Reject(const MV& a, const MV& n) {
    RequireValidIds(a, n);
    return Pruned(Vek::GA::Reject(a, n));
}

// An empty list gives an empty list whatever n holds, so n is checked only
// when there is an element. The results stay unpruned.
template <class MV>
void RequireValidListIds(const std::vector<MV>& vec_a, const MV& n) {
    for (const MV& a : vec_a) RequireValidIds(a);
    if (!vec_a.empty()) RequireValidIds(n);
}

template <class MV>
std::vector<MV> ProjectList(const std::vector<MV>& vec_a, const MV& n) {
    RequireValidListIds(vec_a, n);
    std::vector<MV> out;
    Vek::GA::Project(out, n, vec_a);
    return out;
}

template <class MV>
std::vector<MV> RejectList(const std::vector<MV>& vec_a, const MV& n) {
    RequireValidListIds(vec_a, n);
    std::vector<MV> out;
    Vek::GA::Reject(out, n, vec_a);
    return out;
}

// Factors and the versor split come back unpruned.
template <class MV>
std::vector<MV> Factorize(const MV& a) {
    RequireValidIds(a);
    return Vek::GA::FactorizeBlade(a);
}

template <class MV>
std::pair<MV, std::vector<MV>> FactorizeVersor(const MV& a) {
    RequireValidIds(a);
    return Vek::GA::FactorizeVersor(a);
}

template <class MV>
MV Join(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    return Pruned(Vek::GA::Join(a, b));
}

template <class MV>
MV Meet(const MV& a, const MV& b) {
    RequireValidIds(a, b);
    return Pruned(Vek::GA::Meet(a, b));
}

}  // namespace blades

MVEXT_DEF(blade_inverse, &blades::Inverse<MV>, py::arg("a"),
                  "Compute the inverse of a blade: A^{-1} = reverse(A) / IP(A, reverse(A)).")
MVEXT_DEF(blade_pseudo_inverse, &blades::PseudoInverse<MV>, py::arg("a"),
                  "Compute the pseudo-inverse of a blade: A^{-1} = conjugate(A) / IP(A, conjugate(A)).")
MVEXT_DEF(blade_factorize, &blades::Factorize<MV>, py::arg("a"),
                  "Factorize a blade into k normalized grade-1 vectors. Returns a list of DynMV.")
MVEXT_DEF(join, &blades::Join<MV>, py::arg("a"), py::arg("b"),
                  "Compute the join of two blades: the smallest-grade blade that contains both A and B.")
MVEXT_DEF(meet, &blades::Meet<MV>, py::arg("a"), py::arg("b"),
                  "Compute the meet of two blades: the largest-grade blade contained in both A and B.")
MVEXT_DEF(blade_factorize_versor, &blades::FactorizeVersor<MV>, py::arg("a"),
                  "Factorize a versor into (scale, [factor_vectors]).")
MVEXT_DEF(blade_project, &blades::Project<MV>, py::arg("a"), py::arg("n"),
                  "Project a multivector onto a blade N_l: proj_N(A) = (A . N) N^-1, where N^-1 = conj(N) / "
                  "IP(N, conj(N)).")
MVEXT_DEF(blade_project_vec, &blades::ProjectList<MV>, py::arg("vec_a"), py::arg("n"),
                  "Project each multivector in vec_a onto blade n.")
MVEXT_DEF(blade_reject, &blades::Reject<MV>, py::arg("a"), py::arg("n"),
                  "Compute the rejection from a blade N_l: rej_N(A) = A - proj_N(A).")
MVEXT_DEF(blade_reject_vec, &blades::RejectList<MV>, py::arg("vec_a"), py::arg("n"),
                  "Compute the rejection of each multivector in vec_a from blade n.")

}  // namespace mvext

#pragma once
// Blade operations that rest on one scalar: the inverse and pseudo-inverse of
// a blade, projection onto a blade and rejection from it, also over lists.

#include <cstddef>
#include <optional>
#include <vector>

#include "ga/errors.h"
#include "ga/involutions.h"
#include "ga/multivector.h"
#include "ga/products.h"

namespace Vek::GA {

namespace detail {
// inv(A) / <A inv(A)> for an involution inv, with product the inner product
// that applies it to the right operand. Only an exact zero scalar fails (at
// zero): a NaN scalar passes, and a tiny one gives huge coefficients.
template <class T, class B, class Product, class Involution>
CDynamicMultivector<T, B> InvolutedOverScalar(const CDynamicMultivector<T, B>& a, Product product,
                                              Involution involution, const ErrorSite& zero) {
    CDynamicMultivector<T, B> aa;
    aa.precision = a.precision;
    product(aa, a, false, a, true);
    const T s = aa.ValueOr0(0);
    if (s == T(0)) Fail(zero);
    return involution(a) / s;
}
}  // namespace detail

// reverse(A) / <A reverse(A)>.
template <class T, class B>
CDynamicMultivector<T, B> InverseBlade(const CDynamicMultivector<T, B>& a) {
    return Wrapped(ErrorSites::InverseBlade, [&] {
        return detail::InvolutedOverScalar(a, InnerProductRev<T, B>, GetReverse<T, B>, ErrorSites::InverseBladeZero);
    });
}

// conjugate(A) / <A conjugate(A)>; defined for null blades, whose reverse
// scalar vanishes.
template <class T, class B>
CDynamicMultivector<T, B> PseudoInverseBlade(const CDynamicMultivector<T, B>& a) {
    return Wrapped(ErrorSites::PseudoInverseBlade, [&] {
        return detail::InvolutedOverScalar(a, InnerProductConj<T, B>, GetConjugate<T, B>,
                                           ErrorSites::PseudoInverseBladeZero);
    });
}

// (A . N) N^-1 without grade checks; a null N (its reverse scalar counts as
// zero) takes the pseudo-inverse.
template <class T, class B>
CDynamicMultivector<T, B> ProjectUnsafe(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& n) {
    return Wrapped(ErrorSites::ProjectUnsafe, [&] {
        CDynamicMultivector<T, B> nn;
        nn.precision = n.precision;
        InnerProductRev(nn, n, false, n, true);
        const T s = nn.ValueOr0(0);
        const CDynamicMultivector<T, B> nInv = n.IsZero(s) ? PseudoInverseBlade(n) : InverseBlade(n);

        CDynamicMultivector<T, B> an;
        an.precision = a.precision;
        InnerProduct(an, a, n);
        CDynamicMultivector<T, B> r;
        r.precision = a.precision;
        GeometricProduct(r, an, nInv);
        return r;
    });
}

// Projection of A onto the blade N. N must have one grade t and A only grades
// 1..t (entries that count as zero are ignored); a zero N projects to zero.
template <class T, class B>
CDynamicMultivector<T, B> Project(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& n) {
    return Wrapped(ErrorSites::Project, [&] {
        const auto checkGradesOfA = [&](unsigned t) {
            for (const auto& [id, c] : a.coefficients)
                if (!a.IsZero(c) && (id == 0 || B::Grade(id) > t)) Fail(ErrorSites::ProjectGradeA);
        };

        // Grade of N, or none when every entry counts as zero.
        const std::optional<unsigned> t = detail::SingleGrade(n, ErrorSites::ProjectGradeN);
        if (!t) {
            CDynamicMultivector<T, B> zero;
            zero.precision = a.precision;
            return zero;
        }
        checkGradesOfA(*t);
        return ProjectUnsafe(a, n);
    });
}

// A - proj_N(A), not pruned.
template <class T, class B>
CDynamicMultivector<T, B> Reject(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& n) {
    return Wrapped(ErrorSites::Reject, [&] { return a - Project(a, n); });
}

// out[i] = Project(in[i], N); the first failure ends the call.
template <class T, class B>
void Project(std::vector<CDynamicMultivector<T, B>>& out, const CDynamicMultivector<T, B>& n,
             const std::vector<CDynamicMultivector<T, B>>& in) {
    Wrapped(ErrorSites::ProjectList, [&] {
        out.resize(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = Project(in[i], n);
    });
}

// out[i] = Reject(in[i], N); the first failure ends the call.
template <class T, class B>
void Reject(std::vector<CDynamicMultivector<T, B>>& out, const CDynamicMultivector<T, B>& n,
            const std::vector<CDynamicMultivector<T, B>>& in) {
    Wrapped(ErrorSites::RejectList, [&] {
        out.resize(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = Reject(in[i], n);
    });
}

}  // namespace Vek::GA

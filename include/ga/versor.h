#pragma once
// The versor product, and versor factorization: a product of vectors V split
// into a scale and unit vectors h_1 ... h_n with V h_1 ... h_n equal to the
// scale.

#include <cassert>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "ga/errors.h"
#include "ga/factorize.h"
#include "ga/involutions.h"
#include "ga/multivector.h"
#include "ga/products.h"

namespace Vek::GA {

// V X rev(V) without normalisation, written into result (a different object
// from V and X). The terms of V X are tested against V's precision, those of
// the second product against the result's.
template <class T, class B>
void VersorProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& v,
                   const CDynamicMultivector<T, B>& x) {
    assert(detail::IsDistinct(result, v, x));
    Wrapped(ErrorSites::VersorProduct, [&] {
        CDynamicMultivector<T, B> vx;
        vx.precision = v.precision;
        GeometricProduct(vx, v, x);
        GeometricProductRev(result, vx, false, v, true);
    });
}

// Each pass factorizes the top-grade part of the remainder R, takes its first
// non-null factor h (the first factor when all are null) and sets R = R h;
// the scalar part of the last R is the scale (1 when it counts as zero).
//
// In exact arithmetic a pass lowers the top grade of a versor's remainder, so
// Dim passes would do; but the tolerance is absolute, and rounding left by
// large coefficients can take dozens of further passes to fall below it.
// The bound is there only for inputs that never finish (e_0 + e_1 e_2 comes
// back to itself every second pass); the line-795 text names it.
inline constexpr std::size_t kVersorPassLimit = 64;
static_assert(kVersorPassLimit == 64 &&
                  std::string_view(ErrorSites::FactorizeVersorPasses.message).ends_with(" 64 passes"),
              "the line-795 error text names the pass bound");

template <class T, class B>
std::pair<CDynamicMultivector<T, B>, std::vector<CDynamicMultivector<T, B>>> FactorizeVersor(
    const CDynamicMultivector<T, B>& v) {
    return Wrapped(ErrorSites::FactorizeVersor, [&] {
        using MV = CDynamicMultivector<T, B>;
        const T p = v.precision;
        MV r(v);
        std::vector<MV> factors;
        for (;;) {
            unsigned top = 0;
            for (const auto& [id, c] : r.coefficients)
                if (id != 0 && !r.IsZero(c) && B::Grade(id) > top) top = B::Grade(id);
            if (top == 0) break;
            if (factors.size() == kVersorPassLimit) Fail(ErrorSites::FactorizeVersorPasses);

            const std::vector<MV> f = FactorizeBlade(GetGradeProjection(r, top));
            const MV* h = &f.front();
            for (const MV& x : f)
                if (!x.IsZero(ScalarProduct(x, x))) {
                    h = &x;
                    break;
                }
            factors.push_back(*h / h->Magnitude());  // once more: may move the last digit

            MV next;
            next.precision = p;
            GeometricProduct(next, r, factors.back());
            r = std::move(next);
        }

        MV scale = GetGradeProjection(r, 0);
        auto it = scale.coefficients.find(0);
        if (it == scale.coefficients.end() || scale.IsZero(it->second)) {
            scale.coefficients.clear();
            scale.precision = p;
            scale.coefficients.emplace(0u, T(1));
        }
        return std::make_pair(std::move(scale), std::move(factors));
    });
}

}  // namespace Vek::GA

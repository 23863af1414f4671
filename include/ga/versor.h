#pragma once
// The versor product, and versor factorization: a product of vectors V split
// into a scale and unit vectors h_1 ... h_n with V h_1 ... h_n equal to the
// scale.

#include <cassert>
#include <cmath>
#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ga/errors.h"
#include "ga/factorize.h"
#include "ga/involutions.h"
#include "ga/multivector.h"
#include "ga/products.h"
#include "ga/scalar_arith.h"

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

// (scale, factors)
template <class T, class B>
using VersorFactorization = std::pair<CDynamicMultivector<T, B>, std::vector<CDynamicMultivector<T, B>>>;

namespace detail {

template <class T, class B>
struct VersorPasses {
    CDynamicMultivector<T, B> remainder;  // V h_1 ... h_n
    std::vector<CDynamicMultivector<T, B>> factors;
};

template <class T, class B>
VersorPasses<T, B> RunVersorPasses(const CDynamicMultivector<T, B>& v) {
    using MV = CDynamicMultivector<T, B>;
    VersorPasses<T, B> run{v, {}};
    MV& r = run.remainder;
    for (;;) {
        unsigned top = 0;
        for (const auto& [id, c] : r.coefficients)
            if (id != 0 && !r.IsZero(c) && B::Grade(id) > top) top = B::Grade(id);
        if (top == 0) break;
        if (run.factors.size() == kVersorPassLimit) Fail(ErrorSites::FactorizeVersorPasses);

        const std::vector<MV> f = FactorizeBlade(GetGradeProjection(r, top));
        const MV* h = &f.front();
        for (const MV& x : f)
            if (!x.IsZero(ScalarProduct(x, x))) {
                h = &x;
                break;
            }
        run.factors.push_back(*h / h->Magnitude());  // once more: may move the last digit

        MV next;
        next.precision = v.precision;
        GeometricProduct(next, r, run.factors.back());
        r = std::move(next);
    }
    return run;
}

// The scale is the scalar part of the last remainder, times the magnitude V
// was divided by when one is given, or 1 when that part is absent or counts
// as zero.
template <class T, class B>
VersorFactorization<T, B> VersorResult(VersorPasses<T, B>&& run, std::optional<T> dividedBy = std::nullopt) {
    auto s = GetGradeProjection(run.remainder, 0);
    auto it = s.coefficients.find(0);
    if (it == s.coefficients.end() || s.IsZero(it->second)) {
        s.coefficients.clear();
        s.precision = run.remainder.precision;
        s.coefficients.emplace(0u, T(1));
    } else if (dividedBy) {
        it->second = Arith::Mul(it->second, *dividedBy);
    }
    return {std::move(s), std::move(run.factors)};
}

}  // namespace detail

// Double builds: the tolerance is absolute, so a versor with large
// coefficients can leave rounding that never counts as zero (the passes run
// to the bound) or a top-grade part that is only rounding (FactorizeBlade
// fails), and one with small coefficients can lose terms below it. When the
// passes fail, they run once more on V / |V| and the scale takes |V| back; if
// that fails too, the first failure is reported.
template <class T, class B>
VersorFactorization<T, B> FactorizeVersor(const CDynamicMultivector<T, B>& v) {
    return Wrapped(ErrorSites::FactorizeVersor, [&] {
        if constexpr (std::is_floating_point_v<T>) {
            try {
                return detail::VersorResult(detail::RunVersorPasses(v));
            } catch (const std::runtime_error&) {
                const T mu = v.Magnitude();
                if (!(std::isfinite(mu) && mu > T(0))) throw;
                const std::exception_ptr first = std::current_exception();
                try {
                    return detail::VersorResult(detail::RunVersorPasses(v / mu), std::optional<T>(mu));
                } catch (const std::runtime_error&) {
                    std::rethrow_exception(first);
                }
            }
        } else {
            return detail::VersorResult(detail::RunVersorPasses(v));
        }
    });
}

}  // namespace Vek::GA

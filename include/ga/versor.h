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

#include "ga/entrywise.h"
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

// The scalar part of the last remainder, or nothing when it is absent or
// counts as zero (the scale is then replaced by 1).
template <class T, class B>
std::optional<T> ScaleOf(const VersorPasses<T, B>& run) {
    auto it = run.remainder.coefficients.find(0);
    if (it == run.remainder.coefficients.end() || run.remainder.IsZero(it->second)) return std::nullopt;
    return it->second;
}

// The scale is the scalar part of the last remainder, times the magnitude V
// was divided by when one is given, or 1 when that part is absent or counts
// as zero.
template <class T, class B>
VersorFactorization<T, B> VersorResult(VersorPasses<T, B>&& run, std::optional<T> dividedBy = std::nullopt) {
    CDynamicMultivector<T, B> s;
    s.precision = run.remainder.precision;
    T scale(1);
    if (const std::optional<T> part = ScaleOf(run)) scale = dividedBy ? Arith::Mul(*part, *dividedBy) : *part;
    s.coefficients.emplace(0u, scale);
    return {std::move(s), std::move(run.factors)};
}

// The magnitude to divide V by for a second run, or nothing where that run
// cannot help: zero, infinite or NaN, or 1, where V / 1 would only repeat the
// first run.
template <class T>
std::optional<T> RetryMagnitude(const T& mu) {
    if (std::isfinite(mu) && mu > T(0) && mu != T(1)) return mu;
    return std::nullopt;
}

}  // namespace detail

// Double builds: the tolerance is absolute, so a versor with large
// coefficients can leave rounding that never counts as zero (the passes run
// to the bound), a top-grade part that is only rounding (FactorizeBlade
// fails) or non-scalar rounding that hides the scale (it is replaced by 1),
// and one with small coefficients can lose terms below it. So the passes run
// once more, on V / |V| with the scale multiplied by |V| afterwards:
// - when they fail; if the second run fails too, the first failure is
//   reported;
// - when they finish with the scale replaced by 1 although V does not count
//   as zero; the second run's result is taken only where it finishes with a
//   scale that is not replaced, else the first run's result stands (as for a
//   null versor of signature mask 8).
// No second run is made where |V| is zero, infinite, NaN or 1.
template <class T, class B>
VersorFactorization<T, B> FactorizeVersor(const CDynamicMultivector<T, B>& v) {
    return Wrapped(ErrorSites::FactorizeVersor, [&] {
        if constexpr (std::is_floating_point_v<T>) {
            std::optional<detail::VersorPasses<T, B>> first;
            std::exception_ptr firstError;
            try {
                first = detail::RunVersorPasses(v);
                if (detail::ScaleOf(*first) || IsZeroMultivector(v)) return detail::VersorResult(std::move(*first));
            } catch (const std::runtime_error&) {
                firstError = std::current_exception();
            }
            if (const std::optional<T> mu = detail::RetryMagnitude(v.Magnitude())) {
                try {
                    detail::VersorPasses<T, B> second = detail::RunVersorPasses(v / *mu);
                    // After a failure even a replaced scale beats none.
                    if (firstError || detail::ScaleOf(second)) return detail::VersorResult(std::move(second), mu);
                } catch (const std::runtime_error&) {
                    // the first run's error or result stands
                }
            }
            if (firstError) std::rethrow_exception(firstError);
            return detail::VersorResult(std::move(*first));
        } else {
            return detail::VersorResult(detail::RunVersorPasses(v));
        }
    });
}

}  // namespace Vek::GA

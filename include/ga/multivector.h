#pragma once
// The sparse multivector: a zero tolerance and an ordered map from blade id to
// coefficient, iterated in ascending id.

#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "ga/coefficient_map.h"
#include "ga/errors.h"
#include "ga/precision.h"
#include "ga/scalar_arith.h"

namespace Vek::GA {

// The flat map holds a whole multivector of the algebra without allocating;
// any insertion invalidates its iterators and references, so none is kept
// across one. Most algorithms use only the ordered-map interface, but the
// product kernels (products.h) and the involutions (involutions.h) also rely
// on its contiguous storage: assign_ascending and random-access iterators.
// Another container must offer those too.
template <class T, std::uint32_t AlgebraDim>
using CoefficientMap = CFlatCoefficientMap<T, AlgebraDim>;

template <class T, class BladeT>
class CDynamicMultivector : public CValuePrecision<T> {
public:
    using Scalar = T;
    using Blade = BladeT;
    using Map = CoefficientMap<T, BladeT::AlgebraDim>;

    Map coefficients;

    void Prune() {
        erase_if(coefficients, [this](const auto& entry) { return this->IsZero(entry.second); });
    }

    const T& GetValue(std::uint32_t id) const {
        auto it = coefficients.find(id);
        if (it == coefficients.end()) Fail(ErrorSites::GetValue);
        return it->second;
    }

    // Stored coefficient, or 0 when the id is not stored.
    T ValueOr0(std::uint32_t id) const {
        auto it = coefficients.find(id);
        return it == coefficients.end() ? T(0) : it->second;
    }

    T SumOfSquares() const {
        T s = T(0);
        for (const auto& [id, c] : coefficients) s = Arith::Add(s, Arith::Mul(c, c));
        return s;
    }

    T Magnitude() const {
        if constexpr (std::is_floating_point_v<T>) {
            return std::sqrt(SumOfSquares());
        } else {
            // Truncated square root; a wrapped negative sum has no root and gives 0.
            const double root = std::sqrt(double(SumOfSquares()));
            return std::isnan(root) ? T(0) : T(root);
        }
    }
};

template <class T, class B>
CDynamicMultivector<T, B> operator/(const CDynamicMultivector<T, B>& a, const T& s) {
    return Wrapped(ErrorSites::Divide, [&] {
        CDynamicMultivector<T, B> r(a);
        for (auto& [id, c] : r.coefficients) c = Arith::Div(c, s);
        return r;
    });
}

namespace detail {
// Whether result is none of the operands. Kernels that write into a result
// they empty or zero first read nothing of an operand that is the result, so
// they assert this.
template <class Result, class... Operands>
bool IsDistinct(const Result& result, const Operands&... operands) {
    return ((static_cast<const void*>(&result) != static_cast<const void*>(&operands)) && ...);
}

// Copy of a, with every coefficient of b that does not count as zero by a's
// precision combined into it (inserted as fresh(c) when absent). Both maps are
// ordered, so one walk builds the result in ascending id.
template <class T, class B, class Combine, class Fresh>
CDynamicMultivector<T, B> Merge(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b, Combine combine,
                                Fresh fresh) {
    CDynamicMultivector<T, B> r;
    r.precision = a.precision;
    auto& out = r.coefficients;
    auto it = a.coefficients.begin();
    const auto last = a.coefficients.end();
    for (const auto& [id, c] : b.coefficients) {
        if (r.IsZero(c)) continue;
        for (; it != last && it->first < id; ++it) out.insert(out.end(), *it);
        if (it != last && it->first == id) {
            out.insert(out.end(), {id, combine(it->second, c)});
            ++it;
        } else {
            out.insert(out.end(), {id, fresh(c)});
        }
    }
    for (; it != last; ++it) out.insert(out.end(), *it);
    return r;
}
}  // namespace detail

template <class T, class B>
CDynamicMultivector<T, B> operator+(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    return detail::Merge(a, b, [](T stored, T c) { return Arith::Add(c, stored); }, [](T c) { return c; });
}

template <class T, class B>
CDynamicMultivector<T, B> operator-(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    return detail::Merge(a, b, [](T stored, T c) { return Arith::Sub(stored, c); }, [](T c) { return Arith::Neg(c); });
}

}  // namespace Vek::GA

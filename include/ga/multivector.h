#pragma once
// The sparse multivector: a zero tolerance and an ordered map from blade id to
// coefficient, iterated in ascending id.

#include <cmath>
#include <cstdint>
#include <map>
#include <type_traits>

#include "ga/errors.h"
#include "ga/precision.h"
#include "ga/scalar.h"

namespace Vek::GA {

// Algorithms use only the ordered-map interface (find, emplace/insert, erase,
// ascending iteration), so the container can be swapped here.
template <class T>
using CoefficientMap = std::map<std::uint32_t, T>;

template <class T, class BladeT>
class CDynamicMultivector : public CValuePrecision<T> {
public:
    using Scalar = T;
    using Blade = BladeT;
    using Map = CoefficientMap<T>;

    Map coefficients;

    void Prune() {
        for (auto it = coefficients.begin(); it != coefficients.end();) {
            if (this->IsZero(it->second))
                it = coefficients.erase(it);
            else
                ++it;
        }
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
// Copy of a, with every coefficient of b that does not count as zero by a's
// precision combined into it (inserted as combine(0-less form) when absent).
template <class T, class B, class Combine, class Fresh>
CDynamicMultivector<T, B> Merge(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b,
                                Combine combine, Fresh fresh) {
    CDynamicMultivector<T, B> r(a);
    for (const auto& [id, c] : b.coefficients) {
        if (r.IsZero(c)) continue;
        auto it = r.coefficients.find(id);
        if (it != r.coefficients.end())
            it->second = combine(it->second, c);
        else
            r.coefficients.emplace(id, fresh(c));
    }
    return r;
}
}  // namespace detail

template <class T, class B>
CDynamicMultivector<T, B> operator+(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    return detail::Merge(
        a, b, [](T stored, T c) { return Arith::Add(c, stored); }, [](T c) { return c; });
}

template <class T, class B>
CDynamicMultivector<T, B> operator-(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    return detail::Merge(
        a, b, [](T stored, T c) { return Arith::Sub(stored, c); }, [](T c) { return Arith::Neg(c); });
}

}  // namespace Vek::GA

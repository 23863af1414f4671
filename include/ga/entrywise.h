#pragma once
// Entry-wise operations on stored coefficients. They use no blade rule, so any
// stored id is an ordinary entry here. Integer coefficients wrap in two's
// complement (see scalar_arith.h).

#include <cstdint>

#include "ga/multivector.h"
#include "ga/scalar_arith.h"

namespace Vek::GA {

// Every entry negated, zero-valued ones included; default precision.
template <class T, class B>
CDynamicMultivector<T, B> GetNegation(const CDynamicMultivector<T, B>& a) {
    CDynamicMultivector<T, B> r;
    for (const auto& [id, c] : a.coefficients) r.coefficients.insert(r.coefficients.end(), {id, Arith::Neg(c)});
    return r;
}

// s times every entry; default precision, not pruned.
template <class T, class B>
CDynamicMultivector<T, B> GetScaled(const CDynamicMultivector<T, B>& a, const T& s) {
    CDynamicMultivector<T, B> r;
    for (const auto& [id, c] : a.coefficients) r.coefficients.insert(r.coefficients.end(), {id, Arith::Mul(s, c)});
    return r;
}

// a's blade set with b's values (0 where b stores nothing); a's precision,
// not pruned.
template <class T, class B>
CDynamicMultivector<T, B> ProjectTo(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    CDynamicMultivector<T, B> r(a);
    for (auto& [id, c] : r.coefficients) {
        auto it = b.coefficients.find(id);
        c = it == b.coefficients.end() ? T(0) : it->second;
    }
    return r;
}

// True when every stored coefficient counts as zero.
template <class T, class B>
bool IsZeroMultivector(const CDynamicMultivector<T, B>& a) {
    for (const auto& [id, c] : a.coefficients)
        if (!a.IsZero(c)) return false;
    return true;
}

// True when every entry off the scalar blade counts as zero.
template <class T, class B>
bool IsScalarMultivector(const CDynamicMultivector<T, B>& a) {
    for (const auto& [id, c] : a.coefficients)
        if (id != 0 && !a.IsZero(c)) return false;
    return true;
}

}  // namespace Vek::GA

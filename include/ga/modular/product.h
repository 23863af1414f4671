#pragma once
// Geometric product modulo m: the left factor and every term are reduced, so
// the result holds centred residues.

#include <cassert>
#include <cstdint>

#include "ga/modular/residue.h"
#include "ga/multivector.h"
#include "ga/product_rules.h"

namespace Vek::GA {

// Writes A B into result (a different object from both operands): its stored
// coefficients are zeroed first and stay stored. m1 reduces the left factor
// and each pair's product, m2 the term again and every running sum. The right
// coefficient is used as stored; the 128-bit intermediates keep every step
// exact for any 64-bit coefficient. Nothing is pruned here.
template <ModularScalar T, class Blade>
void GeometricProductMod(CDynamicMultivector<T, Blade>& result, const CDynamicMultivector<T, Blade>& A,
                         const CDynamicMultivector<T, Blade>& B, std::int64_t m1, std::int64_t m2) {
    assert(detail::IsDistinct(result, A, B));
    for (auto& [id, c] : result.coefficients) c = T(0);
    if (A.coefficients.empty() || B.coefficients.empty()) return;
    const std::uint64_t M1 = detail::UnsignedMagnitude(m1);
    const std::uint64_t M2 = detail::UnsignedMagnitude(m2);

    for (const auto& [a, stored] : A.coefficients) {
        // The left factor and its negation, each reduced once; negating before
        // reducing keeps -2^63 exact.
        const std::int64_t kept = detail::CenteredResidueOf(std::int64_t(stored), M1);
        const std::int64_t negated = detail::CenteredResidueOf(-WideInt(stored), M1);
        for (const auto& [b, y] : B.coefficients) {
            const std::uint32_t id = a ^ b;
            const int sign = detail::PairSign<Blade>(a, b);
            const WideInt p = WideInt(sign ? negated : kept) * WideInt(y);
            const std::int64_t t = detail::CenteredResidueOf(detail::CenteredResidueOf(p, M1), M2);
            if (result.IsZero(T(t))) continue;
            auto it = result.coefficients.find(id);
            if (it != result.coefficients.end())
                it->second = T(detail::CenteredResidueOf(WideInt(it->second) + t, M2));
            else
                result.coefficients.emplace(id, T(t));
        }
    }
}

}  // namespace Vek::GA

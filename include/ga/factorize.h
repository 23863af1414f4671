#pragma once
// Blade factorization into unit vectors, and the join and meet of two blades.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ga/errors.h"
#include "ga/involutions.h"
#include "ga/multivector.h"
#include "ga/precision.h"
#include "ga/products.h"
#include "ga/scalar_arith.h"

namespace Vek::GA {

namespace detail {

template <class T, class B>
CDynamicMultivector<T, B> EmptyWithPrecision(T precision) {
    CDynamicMultivector<T, B> r;
    r.precision = precision;
    return r;
}

// |x| for the pivot search. The most negative integer has no positive
// counterpart, so integers compare as unsigned magnitudes.
template <class T>
auto PivotMagnitude(T x) {
    if constexpr (Arith::kWraps<T>) {
        using U = Arith::Unsigned<T>;
        return x < 0 ? U(0) - U(x) : U(x);
    } else {
        return std::fabs(x);
    }
}

template <class T, class B>
using BasisVectors = std::array<CDynamicMultivector<T, B>, B::VectorSpaceDim>;

template <class T, class B>
BasisVectors<T, B> MakeBasisVectors(T precision) {
    BasisVectors<T, B> e;
    for (unsigned i = 0; i < B::VectorSpaceDim; ++i) {
        e[i].precision = precision;
        e[i].coefficients.emplace(std::uint32_t(1) << i, T(1));
    }
    return e;
}

// A vector v with v ^ R = 0 for the remainder R of grade c, used when every
// contraction of R is too small to count: a null vector of the map
// x -> x ^ R onto the blades of grade c + 1, by Gauss-Jordan elimination with
// partial pivoting on a small dense work matrix.
template <class T, class B>
CDynamicMultivector<T, B> NullSpaceFactor(const CDynamicMultivector<T, B>& r, unsigned c,
                                          const BasisVectors<T, B>& basis) {
    constexpr unsigned Dim = B::VectorSpaceDim;
    using Row = std::array<T, Dim>;

    std::vector<std::uint32_t> rowIds;
    for (std::uint32_t id = 1; id < B::AlgebraDim; ++id)
        if (B::Grade(id) == c + 1) rowIds.push_back(id);
    std::vector<Row> m(rowIds.size(), Row{});
    for (unsigned i = 0; i < Dim; ++i) {
        auto w = EmptyWithPrecision<T, B>(r.precision);
        OuterProduct(w, basis[i], r);
        for (std::size_t row = 0; row < rowIds.size(); ++row) m[row][i] = w.ValueOr0(rowIds[row]);
    }

    std::array<bool, Dim> isPivot{};
    std::array<std::size_t, Dim> pivotRow{};
    std::size_t next = 0;
    for (unsigned j = 0; j < Dim && next < m.size(); ++j) {
        std::size_t q = next;  // first largest wins
        for (std::size_t i = next + 1; i < m.size(); ++i)
            if (PivotMagnitude(m[i][j]) > PivotMagnitude(m[q][j])) q = i;
        if (r.IsZero(m[q][j])) continue;
        std::swap(m[next], m[q]);
        const T pivot = m[next][j];
        for (unsigned k = j; k < Dim; ++k) m[next][k] = Arith::Div(m[next][k], pivot);
        for (std::size_t i = 0; i < m.size(); ++i) {
            const T f = m[i][j];
            if (i == next || r.IsZero(f)) continue;
            for (unsigned k = j; k < Dim; ++k) m[i][k] = Arith::Sub(m[i][k], Arith::Mul(f, m[next][k]));
        }
        isPivot[j] = true;
        pivotRow[j] = next++;
    }

    unsigned free = 0;
    while (free < Dim && isPivot[free]) ++free;
    if (free == Dim) Fail(ErrorSites::FactorizeNoFactor);

    Row x{};
    x[free] = T(1);
    for (unsigned j = 0; j < Dim; ++j)
        if (isPivot[j]) x[j] = Arith::Neg(m[pivotRow[j]][free]);
    auto v = EmptyWithPrecision<T, B>(r.precision);
    for (unsigned i = 0; i < Dim; ++i)
        if (!r.IsZero(x[i])) v.coefficients.emplace(std::uint32_t(1) << i, x[i]);
    if (r.IsZero(v.SumOfSquares())) Fail(ErrorSites::FactorizeNoFactor);
    return v;
}

}  // namespace detail

// The g unit vectors whose outer product is A / |A| (up to sign; in the
// integer build up to truncation), for A of one grade g >= 1. Each pass peels
// one vector off the remainder by contraction and divides it out; entries that
// count as zero are kept and take part, and A is not verified to be a blade.
template <class T, class B>
std::vector<CDynamicMultivector<T, B>> FactorizeBlade(const CDynamicMultivector<T, B>& a) {
    return Wrapped(ErrorSites::FactorizeBlade, [&] {
        using MV = CDynamicMultivector<T, B>;
        const T p = a.precision;

        // Grade of the entries that do not count as zero; 0 when there are none.
        const unsigned g = detail::SingleGrade(a, ErrorSites::FactorizeGrade).value_or(0u);
        if (g == 0) Fail(ErrorSites::FactorizeScalar);

        std::vector<MV> factors;
        factors.reserve(g);
        const auto basis = detail::MakeBasisVectors<T, B>(p);
        MV r(a);
        for (unsigned c = g; c >= 2; --c) {
            // Contraction by the first blade of grade c - 1 that leaves a vector
            // whose squared norm counts.
            std::optional<MV> v;
            for (std::uint32_t k = 1; k < B::AlgebraDim && !v; ++k) {
                if (B::Grade(k) != c - 1) continue;
                auto e = detail::EmptyWithPrecision<T, B>(p);
                e.coefficients.emplace(k, T(1));
                auto t = detail::EmptyWithPrecision<T, B>(p);
                InnerProduct(t, e, r);
                if (!r.IsZero(t.SumOfSquares())) v = std::move(t);
            }
            if (!v) v = detail::NullSpaceFactor(r, c, basis);

            // A null v cannot divide itself out; a basis vector it is not
            // orthogonal to does the same job.
            const MV* partner = &*v;
            if (r.IsZero(ScalarProduct(*v, *v))) {
                partner = nullptr;
                for (const MV& e : basis)
                    if (!r.IsZero(ScalarProduct(*v, e))) {
                        partner = &e;
                        break;
                    }
                if (!partner) Fail(ErrorSites::FactorizeNoPartner);
            }
            const T d = ScalarProduct(*v, *partner);
            auto contracted = detail::EmptyWithPrecision<T, B>(p);
            InnerProduct(contracted, *partner, r);
            r = contracted / d;
            factors.push_back(*v / v->Magnitude());
        }

        const T m = r.Magnitude();
        if (r.coefficients.empty() || m == T(0)) Fail(ErrorSites::FactorizeZeroRemainder);
        factors.push_back(r / m);
        return factors;
    });
}

// The normalised join: the operand of lower grade is factorized and its
// factors are wedged onto the other one, the one adding most first, while
// they add anything above the tolerance. The sign follows the operand of
// higher grade (A on a tie).
template <class T, class B>
CDynamicMultivector<T, B> Join(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    return Wrapped(ErrorSites::Join, [&] {
        using MV = CDynamicMultivector<T, B>;
        // Grade of the first entry that counts; 0 when none does.
        const auto leadingGrade = [](const MV& x) {
            for (const auto& [id, c] : x.coefficients)
                if (!x.IsZero(c)) return B::Grade(id);
            return 0u;
        };
        const unsigned ga = leadingGrade(a);
        const unsigned gb = leadingGrade(b);
        if (ga == 0 || gb == 0) {
            const MV& other = ga == 0 ? b : a;
            const T m = other.Magnitude();
            if (m == T(0)) Fail(ErrorSites::JoinZeroSingle);
            return other / m;
        }

        MV j(ga >= gb ? a : b);
        std::vector<MV> factors = FactorizeBlade(ga >= gb ? b : a);
        for (;;) {
            T best = T(0);
            std::size_t bestIndex = 0;
            for (std::size_t i = 0; i < factors.size(); ++i) {
                auto w = detail::EmptyWithPrecision<T, B>(j.precision);
                OuterProduct(w, j, factors[i]);
                const T s = w.SumOfSquares();
                if (s > best) {
                    best = s;
                    bestIndex = i;
                }
            }
            if (j.precision >= best) break;
            const MV f = factors[bestIndex] / factors[bestIndex].Magnitude();
            auto wider = detail::EmptyWithPrecision<T, B>(j.precision);
            OuterProduct(wider, j, f);
            j = std::move(wider);
            factors.erase(factors.begin() + std::ptrdiff_t(bestIndex));
        }

        const T m = j.Magnitude();
        if (j.coefficients.empty() || m == T(0)) Fail(ErrorSites::JoinZero);
        return j / m;
    });
}

// The normalised meet: the dual of the join of the duals.
template <class T, class B>
CDynamicMultivector<T, B> Meet(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    return Wrapped(ErrorSites::Meet, [&] {
        CDynamicMultivector<T, B> da, db, d;
        GetDual(da, a);
        GetDual(db, b);
        GetDual(d, Join(da, db));
        const T m = d.Magnitude();
        if (d.coefficients.empty() || m == T(0)) Fail(ErrorSites::MeetZero);
        return d / m;
    });
}

}  // namespace Vek::GA

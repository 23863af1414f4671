#pragma once
// Entry-wise sign and id maps (reverse, conjugate, duals, complement) and
// grade selection.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "ga/errors.h"
#include "ga/multivector.h"
#include "ga/scalar_arith.h"

namespace Vek::GA {

namespace detail {
// Copy of a with every coefficient whose id has sign(id) = 1 negated.
template <class T, class B, class SignOf>
CDynamicMultivector<T, B> SignedCopy(const CDynamicMultivector<T, B>& a, SignOf signOf) {
    CDynamicMultivector<T, B> r(a);
    for (auto& [id, c] : r.coefficients) c = Arith::ApplySign(signOf(id), c);
    return r;
}

// result becomes the map k -> k XOR I, with sign(k) applied, at a's precision.
// XOR with I reverses the order of the blades, so walking a backwards appends
// each entry at the end (ids beyond the algebra are placed by search). result
// is emptied first, so it must be another object than a.
template <class T, class B, class SignOf>
void MapToPseudoscalarComplement(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, SignOf signOf) {
    assert(IsDistinct(result, a));
    result.precision = a.precision;
    const auto& from = a.coefficients;
    if (from.empty() || B::IsValid(from.rbegin()->first)) {
        result.coefficients.assign_ascending(from.size(), [&](auto* out) {
            for (auto it = from.rbegin(); it != from.rend(); ++it, ++out) {
                out->first = it->first ^ B::PseudoscalarId;
                out->second = Arith::ApplySign(signOf(it->first), it->second);
            }
            return from.size();
        });
        return;
    }
    result.coefficients.clear();
    for (auto it = from.rbegin(); it != from.rend(); ++it)
        result.coefficients.insert(result.coefficients.end(),
                                   {it->first ^ B::PseudoscalarId, Arith::ApplySign(signOf(it->first), it->second)});
}
}  // namespace detail

template <class T, class B>
CDynamicMultivector<T, B> GetReverse(const CDynamicMultivector<T, B>& a) {
    return Wrapped(ErrorSites::GetReverse,
                   [&] { return detail::SignedCopy(a, [](std::uint32_t id) { return B::ReverseSign(id); }); });
}

template <class T, class B>
CDynamicMultivector<T, B> GetConjugate(const CDynamicMultivector<T, B>& a) {
    return Wrapped(ErrorSites::GetConjugate,
                   [&] { return detail::SignedCopy(a, [](std::uint32_t id) { return B::ConjugateSign(id); }); });
}

// The entries of grade k, zero-valued ones included.
template <class T, class B>
CDynamicMultivector<T, B> GetGradeProjection(const CDynamicMultivector<T, B>& a, unsigned k) {
    return Wrapped(ErrorSites::GetGradeProjection, [&] {
        CDynamicMultivector<T, B> r;
        r.precision = a.precision;
        for (const auto& [id, c] : a.coefficients)
            if (B::Grade(id) == k) r.coefficients.insert(r.coefficients.end(), {id, c});
        return r;
    });
}

// Distinct grades of the entries that do not count as zero, ascending.
template <class T, class B>
std::vector<unsigned> GetGrades(const CDynamicMultivector<T, B>& a) {
    std::vector<unsigned> grades;
    for (const auto& [id, c] : a.coefficients)
        if (!a.IsZero(c)) grades.push_back(B::Grade(id));
    std::sort(grades.begin(), grades.end());
    grades.erase(std::unique(grades.begin(), grades.end()), grades.end());
    return grades;
}

// True when every entry that does not count as zero has grade k.
template <class T, class B>
bool IsGrade(const CDynamicMultivector<T, B>& a, unsigned k) {
    for (const auto& [id, c] : a.coefficients)
        if (!a.IsZero(c) && B::Grade(id) != k) return false;
    return true;
}

namespace detail {
// The one grade of the entries that do not count as zero, none when there
// are no such entries; entries of two grades fail at `mixed`.
template <class T, class B>
std::optional<unsigned> SingleGrade(const CDynamicMultivector<T, B>& a, const ErrorSite& mixed) {
    std::optional<unsigned> g;
    for (const auto& [id, c] : a.coefficients) {
        if (a.IsZero(c)) continue;
        if (!g)
            g = B::Grade(id);
        else if (B::Grade(id) != *g)
            Fail(mixed);
    }
    return g;
}
}  // namespace detail

// A I^-1, written into result (a different object from a).
template <class T, class B>
void GetDual(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a) {
    detail::MapToPseudoscalarComplement(result, a, [](std::uint32_t id) { return B::DualSign(id); });
}

// I A, written into result (a different object from a).
template <class T, class B>
void GetLeftDual(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a) {
    detail::MapToPseudoscalarComplement(result, a, [](std::uint32_t id) { return B::LeftDualSign(id); });
}

// The unsigned complement: id k becomes k XOR I, coefficient unchanged.
template <class T, class B>
CDynamicMultivector<T, B> GetComplement(const CDynamicMultivector<T, B>& a) {
    CDynamicMultivector<T, B> r;
    detail::MapToPseudoscalarComplement(r, a, [](std::uint32_t) { return 0; });
    return r;
}

}  // namespace Vek::GA

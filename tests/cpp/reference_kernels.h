/*
 * Reference implementations that work on an ordered std::map from blade id to coefficient. They
 * cover the three pair products with an optional involution on either operand, the scalar product,
 * the involutions and pseudoscalar maps, the entry-wise sums, negation, scaling and projection,
 * and pivoted elimination followed by back substitution through a row permutation. A test copies a
 * library multivector with ToReference and runs the library and the reference on the same inputs.
 * Same then requires equal id sequences, equal coefficient bits and equal precision bits.
 * CGenerator makes the operands and the result arguments from a fixed seed, with coefficients
 * often taken from EdgeValues and, when asked, ids outside the algebra.
 */
#pragma once
// The node-map product kernels, involutions and entry-wise operations as they
// were before the flat container, and the solver steps as they were before
// they walked raw storage, kept as the reference that the library's results
// must match bit for bit; with the operand generator and the bit-pattern
// comparison the tests use against it.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ga/matrix/matrix.h"
#include "ga/matrix/solve.h"
#include "ga/precision.h"
#include "ga/product_rules.h"
#include "ga/scalar_arith.h"

namespace Reference {

using namespace Vek::GA;

// The base supplies the precision and IsZero that decide which incoming terms the sink drops and
// which entries Prune erases.
template <class T, class B>
struct CMultivector : Vek::CValuePrecision<T> {
    using Scalar = T;
    using Blade = B;
    // Ids may lie outside the algebra. Map order gives ascending ids, and Bits and Same compare in
    // that order.
    std::map<std::uint32_t, T> coefficients;

    // Uses the iterator returned by erase, so removing an entry does not break the walk.
    void Prune() {
        for (auto it = coefficients.begin(); it != coefficients.end();) {
            if (this->IsZero(it->second))
                it = coefficients.erase(it);
            else
                ++it;
        }
    }
};

// The pair rules are the library's (product_rules.h, checked against the
// definitions in test_blade.cpp); what this file keeps is the way the terms are
// summed.
using detail::GeometricPair;
using detail::InnerPair;
using detail::OuterPair;

// A policy type: Sign gives the reverse parity flag (0 or 1) that Arith::ApplySign takes, as
// BruteReverse in test_blade.cpp checks.
struct ReverseInvolution {
    template <class Blade>
    static int Sign(std::uint32_t id) {
        return Blade::ReverseSign(id);
    }
};

// A policy type like ReverseInvolution, for the conjugate parity flag.
struct ConjugateInvolution {
    template <class Blade>
    static int Sign(std::uint32_t id) {
        return Blade::ConjugateSign(id);
    }
};

// Accumulates product terms into the result in place, without clearing it. Existing entries stay
// stored but become zeros, and each id that IsValid accepts gets a cached iterator, so repeated
// terms on the same blade skip the map lookup.
template <class T, class B>
class CTermSink {
    using MV = CMultivector<T, B>;
    using Iterator = typename std::map<std::uint32_t, T>::iterator;

public:
    // A slot equal to end() means the id is not stored yet.
    explicit CTermSink(MV& result) : result_(result) {
        slots_.fill(result.coefficients.end());
        for (auto it = result.coefficients.begin(); it != result.coefficients.end(); ++it) {
            // Stale entries are zeroed rather than erased, so they stay in the output and the bit
            // comparison sees them.
            it->second = T(0);
            // Indexing slots_ by id relies on every IsValid id fitting within the AlgebraDim
            // slots.
            if (B::IsValid(it->first)) slots_[it->first] = it;
        }
    }

    // Terms that IsZero judges zero under the result's precision are dropped before they are
    // stored. The new term is always the left operand of Arith::Add, and that order is part of
    // what the library must match bit for bit.
    void Add(std::uint32_t k, const T& t) {
        if (result_.IsZero(t)) return;
        if (!B::IsValid(k)) {
            // Ids outside the algebra have no slot. They either create an entry or merge into one,
            // which may be a stale zero left by the constructor.
            auto [it, inserted] = result_.coefficients.insert({k, t});
            if (!inserted) it->second = Arith::Add(t, it->second);
            return;
        }
        // Taken by reference, so the first insert stores its iterator for later terms on the same
        // id.
        Iterator& slot = slots_[k];
        if (slot != result_.coefficients.end())
            slot->second = Arith::Add(t, slot->second);
        else
            slot = result_.coefficients.insert({k, t}).first;
    }

private:
    MV& result_;
    std::array<Iterator, B::AlgebraDim> slots_;
};

// Sums Pair's blade product over every pair of terms, with fa and fb applying Inv's sign to a or
// b. The branch is chosen by the flags: with no involution on b, a is the outer loop; with one
// only on b, b is the outer loop so its sign is applied once per term. With both flags set, it
// forms b times a and then applies Inv to the whole result, using inv(b a) in place of inv(a)
// inv(b). The loop order fixes the order of summation, which decides the bits.
template <class Pair, class Inv, class T, class B>
void Product(CMultivector<T, B>& result, const CMultivector<T, B>& a, bool fa, const CMultivector<T, B>& b, bool fb) {
    // The sink is built before the empty check, so the result's old entries are zeroed even when
    // one operand is empty.
    CTermSink<T, B> sink(result);
    if (a.coefficients.empty() || b.coefficients.empty()) return;

    // s and k are outputs of Pair::Apply. When Apply returns false the pair contributes nothing
    // and the term is skipped.
    int s = 0;
    std::uint32_t k = 0;
    // Snapshots of the operands in ascending id order. The loops walk these copies rather than the
    // maps.
    const std::vector<std::pair<std::uint32_t, T>> av(a.coefficients.begin(), a.coefficients.end());
    const std::vector<std::pair<std::uint32_t, T>> bv(b.coefficients.begin(), b.coefficients.end());
    if (!fb) {
        for (const auto& [i, xa] : av) {
            // a's involution sign is applied once per term, outside the inner loop.
            const T x = fa ? Arith::ApplySign(Inv::template Sign<B>(i), xa) : xa;
            for (const auto& [j, y] : bv) {
                if (!Pair::template Apply<B>(s, k, i, j)) continue;
                sink.Add(k, Arith::Mul(y, Arith::ApplySign(s, x)));
            }
        }
    } else if (!fa) {
        // b's sign is applied once per b term, so here the outer loop runs over b.
        for (const auto& [j, yb] : bv) {
            const T y = Arith::ApplySign(Inv::template Sign<B>(j), yb);
            for (const auto& [i, x] : av) {
                if (!Pair::template Apply<B>(s, k, i, j)) continue;
                sink.Add(k, Arith::Mul(y, Arith::ApplySign(s, x)));
            }
        }
    } else {
        for (const auto& [j, y] : bv) {
            for (const auto& [i, x] : av) {
                // The arguments are swapped to j, i: the blade product of b's term with a's term.
                if (!Pair::template Apply<B>(s, k, j, i)) continue;
                sink.Add(k, Arith::Mul(x, Arith::ApplySign(s, y)));
            }
        }
        // Every stored entry gets Inv's sign of its own id, including stale zeros and ids outside
        // the algebra.
        for (auto& [id, c] : result.coefficients) c = Arith::ApplySign(Inv::template Sign<B>(id), c);
    }
}

// Adds the products of coefficients at ids both operands store, in a's id order. It subtracts
// where the id's conjugate flag is set. Ids stored in only one operand contribute nothing, and an
// empty operand gives T(0).
template <class T, class B>
T ScalarProduct(const CMultivector<T, B>& a, const CMultivector<T, B>& b) {
    T sum = T(0);
    for (const auto& [k, x] : a.coefficients) {
        auto it = b.coefficients.find(k);
        if (it == b.coefficients.end()) continue;
        const T xy = Arith::Mul(x, it->second);
        sum = B::ConjugateSign(k) ? Arith::Sub(sum, xy) : Arith::Add(sum, xy);
    }
    return sum;
}

// ---- Involutions ----

template <class T, class B, class SignOf>
CMultivector<T, B> SignedCopy(const CMultivector<T, B>& a, SignOf signOf) {
    // The copy keeps a's precision and every id, including zeros and ids outside the algebra.
    CMultivector<T, B> r(a);
    for (auto& [id, c] : r.coefficients) c = Arith::ApplySign(signOf(id), c);
    return r;
}

// Drops result's old entries, copies a's precision, then moves each id k to k XOR PseudoscalarId
// with signOf(k) applied. For CBlade<3, 0>, PseudoscalarId is 7, so id 3 lands on 4. XOR with a
// fixed mask maps distinct ids to distinct ids, so no insert collides.
template <class T, class B, class SignOf>
void MapToPseudoscalarComplement(CMultivector<T, B>& result, const CMultivector<T, B>& a, SignOf signOf) {
    result.precision = a.precision;
    result.coefficients.clear();
    for (const auto& [k, c] : a.coefficients)
        result.coefficients.insert({k ^ B::PseudoscalarId, Arith::ApplySign(signOf(k), c)});
}

// Keeps only entries whose Grade equals k, with their coefficients unchanged. The hinted insert at
// end() fits because ids arrive in ascending order.
template <class T, class B>
CMultivector<T, B> GetGradeProjection(const CMultivector<T, B>& a, unsigned k) {
    CMultivector<T, B> r;
    r.precision = a.precision;
    for (const auto& [id, c] : a.coefficients)
        if (B::Grade(id) == k) r.coefficients.insert(r.coefficients.end(), {id, c});
    return r;
}

// ---- Entry-wise arithmetic ----

template <class T, class B, class Combine, class Fresh>
CMultivector<T, B> Merge(const CMultivector<T, B>& a, const CMultivector<T, B>& b, Combine combine, Fresh fresh) {
    // Starts from a copy of a, which keeps a's precision and all of its entries. Entries of b that
    // r.IsZero judges zero (under a's precision) are skipped. Other ids of b are combined with a
    // stored entry, or added through fresh when a has none.
    CMultivector<T, B> r(a);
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

template <class T, class B>
CMultivector<T, B> Plus(const CMultivector<T, B>& a, const CMultivector<T, B>& b) {
    // b's value is the left operand of Arith::Add, and ids only in b are stored unchanged.
    return Merge(a, b, [](T stored, T c) { return Arith::Add(c, stored); }, [](T c) { return c; });
}

template <class T, class B>
CMultivector<T, B> Minus(const CMultivector<T, B>& a, const CMultivector<T, B>& b) {
    // Computes stored minus b's value; ids only in b are stored as Arith::Neg of it.
    return Merge(a, b, [](T stored, T c) { return Arith::Sub(stored, c); }, [](T c) { return Arith::Neg(c); });
}

// r is default-constructed, so its precision is the default one, not a's. Every entry, including
// zeros, is negated.
template <class T, class B>
CMultivector<T, B> GetNegation(const CMultivector<T, B>& a) {
    CMultivector<T, B> r;
    for (const auto& [id, c] : a.coefficients) r.coefficients.insert(r.coefficients.end(), {id, Arith::Neg(c)});
    return r;
}

// Like GetNegation, the precision is left at the default, and s is the left factor.
template <class T, class B>
CMultivector<T, B> GetScaled(const CMultivector<T, B>& a, const T& s) {
    CMultivector<T, B> r;
    for (const auto& [id, c] : a.coefficients) r.coefficients.insert(r.coefficients.end(), {id, Arith::Mul(s, c)});
    return r;
}

// Keeps a's ids and precision, replacing each coefficient with b's value at that id, or T(0) if b
// has none. b's other ids are ignored.
template <class T, class B>
CMultivector<T, B> ProjectTo(const CMultivector<T, B>& a, const CMultivector<T, B>& b) {
    CMultivector<T, B> r(a);
    for (auto& [id, c] : r.coefficients) {
        auto it = b.coefficients.find(id);
        c = it == b.coefficients.end() ? T(0) : it->second;
    }
    return r;
}

// ---- Solver steps, element access through the matrix view ----

template <class T>
ESolveStatus GaussElimination(CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y) {
    // Elimination with partial pivoting. Rows are addressed through perm and never moved in A or
    // Y; only perm entries are swapped. It runs min(rows, cols) steps and returns Singular when a
    // column has no usable pivot.
    const std::uint64_t rows = A.Rows();
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();
    // With no rows the permutation is cleared and the system counts as solved.
    if (rows == 0) {
        perm.clear();
        return ESolveStatus::Ok;
    }
    perm.resize(rows);
    for (std::uint64_t k = 0; k < rows; ++k) perm[k] = k;

    const std::uint64_t steps = rows < cols ? rows : cols;
    // Column j picks, among the rows not yet used in perm order, the one with the largest fabs.
    for (std::uint64_t j = 0; j < steps; ++j) {
        T best = T(0);
        std::uint64_t bestPos = j;
        for (std::uint64_t k = j; k < rows; ++k) {
            const T candidate = std::fabs(A.At(perm[k], j));
            // A strict comparison keeps the first row on ties, and a NaN never wins because every
            // comparison with it is false.
            if (candidate > best) {
                best = candidate;
                bestPos = k;
            }
        }
        // best stays 0 when every candidate is zero or NaN, and that column counts as singular.
        if (best == T(0)) return ESolveStatus::Singular;
        if (bestPos != j) std::swap(perm[j], perm[bestPos]);

        const std::uint64_t p = perm[j];
        for (std::uint64_t k = j + 1; k < rows; ++k) {
            const std::uint64_t r = perm[k];
            // The factor is the pivot's reciprocal times the entry, not a division, and this
            // rounding is what the library must reproduce.
            const T f = (T(1) / A.At(p, j)) * A.At(r, j);
            for (std::uint64_t c = j + 1; c < cols; ++c) {
                const T product = A.At(p, c) * f;
                A.At(r, c) = A.At(r, c) - product;
            }
            for (std::uint64_t t = 0; t < n; ++t) {
                const T product = Y.At(p, t) * f;
                Y.At(r, t) = Y.At(r, t) - product;
            }
            // The eliminated entry is set to exact zero rather than to its computed difference.
            A.At(r, j) = T(0);
        }
    }
    // For tall systems, every row past cols in perm order must have an all-zero right-hand side.
    // NaN compares unequal to zero, so a NaN there gives Inconsistent.
    for (std::uint64_t i = cols; i < rows; ++i)
        for (std::uint64_t t = 0; t < n; ++t)
            if (Y.At(perm[i], t) != T(0)) return ESolveStatus::Inconsistent;
    return ESolveStatus::Ok;
}

// Needs a perm with at least cols entries, as GaussElimination leaves it. It walks the columns
// from last to first, scales the pivot row of Y by the pivot's reciprocal, and subtracts it from
// the rows above. A is only read, and only an exact zero pivot fails, so a NaN pivot passes.
template <class T>
ESolveStatus TriangularBackSub(const CRowPermutation& perm, CMatrix<T>& A, CMatrix<T>& Y) {
    const std::uint64_t cols = A.Cols();
    const std::uint64_t n = Y.Cols();
    // The `k-- > 0` form counts from cols - 1 down to 0 without unsigned wraparound.
    for (std::uint64_t k = cols; k-- > 0;) {
        const std::uint64_t p = perm[k];
        const T pivot = A.At(p, k);
        if (pivot == T(0)) return ESolveStatus::PivotNotInvertible;
        const T reciprocal = T(1) / pivot;
        for (std::uint64_t t = 0; t < n; ++t) Y.At(p, t) = Y.At(p, t) * reciprocal;
        for (std::uint64_t i = k; i-- > 0;) {
            const std::uint64_t r = perm[i];
            for (std::uint64_t t = 0; t < n; ++t) {
                const T product = Y.At(p, t) * A.At(r, k);
                Y.At(r, t) = Y.At(r, t) - product;
            }
        }
    }
    return ESolveStatus::Ok;
}

// ---- Operands and comparison ----

template <class MV>
using RefOf = CMultivector<typename MV::Scalar, typename MV::Blade>;

// Copies precision and every stored entry, zeros and ids outside the algebra included.
template <class MV>
RefOf<MV> ToReference(const MV& m) {
    RefOf<MV> r;
    r.precision = m.precision;
    for (const auto& [id, c] : m.coefficients) r.coefficients.emplace(id, c);
    return r;
}

// Copies the object's bytes into a zeroed 64-bit word, so sizeof(T) must not exceed 8. Narrower
// types leave the high bytes zero.
template <class T>
std::uint64_t BitsOf(T c) {
    std::uint64_t u = 0;
    std::memcpy(&u, &c, sizeof c);
    return u;
}

// Stored ids with the bit pattern of each coefficient, so that signed zeros
// and NaN compare exactly.
template <class Map>
std::vector<std::pair<std::uint32_t, std::uint64_t>> Bits(const Map& m) {
    // Pairs come out in the map's iteration order, so equal vectors mean the same ids in the same
    // order.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> out;
    for (const auto& [id, c] : m) out.emplace_back(id, BitsOf(c));
    return out;
}

template <class MV>
::testing::AssertionResult Same(const MV& got, const RefOf<MV>& want) {
    // Succeeds only when the id sequence, every coefficient's bits and the precision's bits all
    // match. On failure it lists both sides' ids with their bits in hex.
    if (Bits(got.coefficients) == Bits(want.coefficients) && BitsOf(got.precision) == BitsOf(want.precision))
        return ::testing::AssertionSuccess();
    auto out = ::testing::AssertionFailure() << "got:";
    for (const auto& [id, u] : Bits(got.coefficients)) out << " " << id << ":" << std::hex << u << std::dec;
    out << "  want:";
    for (const auto& [id, u] : Bits(want.coefficients)) out << " " << id << ":" << std::hex << u << std::dec;
    return out;
}

// Coefficients that stress the bit patterns: signed zeros, NaN of both signs
// and two payloads, infinities, the largest and smallest magnitudes (normal and
// subnormal), values at and around the zero tolerance, values that cancel
// exactly, and in the integer build the ends of the range.
template <class T>
std::vector<T> EdgeValues() {
    if constexpr (std::is_floating_point_v<T>) {
        using L = std::numeric_limits<T>;
        const T nan = L::quiet_NaN();
        const T inf = L::infinity();
        return {0.0,
                -0.0,
                nan,
                -nan,
                std::nan("7"),
                inf,
                -inf,
                1e-12,
                -1e-12,
                1e-6,
                -1e-6,
                1.5,
                -1.5,
                2.0,
                0.5,
                -0.25,
                3.0,
                1e300,
                -1e300,
                L::max(),
                -L::max(),
                L::min(),
                -L::denorm_min(),
                1e-12 * (1 + 1e-15),
                1e-7,
                -1e-7,
                1e-200,
                4.9e-324,
                1.0 / 3,
                -2.0 / 3};
    } else {
        // The integer list uses LONG_MAX and LONG_MIN, so the integer scalar type must hold long
        // values.
        return {0, 1, -1, 2, -2, 3, LONG_MAX, LONG_MIN, LONG_MAX - 1, LONG_MIN + 1, 1L << 62, -(1L << 62), 1L << 32};
    }
}

// Random operands of a build's multivector type MV, coefficients often drawn
// from EdgeValues. With `beyond`, ids past the algebra (up to 2^32 - 1) and
// more entries than the algebra has blades: the library must stay well-defined
// on them and agree with the reference.
template <class MV>
struct CGenerator {
    using T = typename MV::Scalar;
    using B = typename MV::Blade;
    // Seeded from the constructor, so each seed replays the same operands and a failing round can
    // be reproduced.
    std::mt19937_64 g;
    std::vector<T> edges = EdgeValues<T>();

    explicit CGenerator(std::uint64_t seed) : g(seed) {}

    T Value() {
        // About a third of the values come from edges; the rest are uniform in [-4, 4), or
        // integers from g() % 19 - 9, which ranges over -9 to 9.
        if (g() % 3 == 0) return edges[g() % edges.size()];
        if constexpr (std::is_floating_point_v<T>)
            return std::uniform_real_distribution<T>(-4, 4)(g);
        else
            return T(std::int64_t(g() % 19) - 9);
    }

    // Draws count ids, and a repeated id overwrites the earlier entry, so there may be fewer
    // entries. With beyond, about a third of the ids are replaced by one in [AlgebraDim,
    // AlgebraDim + 40) or by any 32-bit value, which may still fall inside the algebra.
    MV Make(unsigned count, bool beyond) {
        MV m;
        for (unsigned n = 0; n < count; ++n) {
            std::uint32_t id = std::uint32_t(g() % B::AlgebraDim);
            if (beyond && g() % 3 == 0) id = g() % 2 ? std::uint32_t(B::AlgebraDim + g() % 40) : std::uint32_t(g());
            m.coefficients[id] = Value();
        }
        return m;
    }

    // Operands of every size, full ones often.
    MV Operand(bool beyond) {
        // With beyond, a quarter of the time it draws between AlgebraDim and 3 * AlgebraDim - 1
        // ids. Otherwise a quarter of the time it draws AlgebraDim ids, which repeats may thin,
        // and else between 0 and AlgebraDim ids.
        if (beyond && g() % 4 == 0) return Make(B::AlgebraDim + unsigned(g() % (2 * B::AlgebraDim)), true);
        const unsigned n = g() % 4 == 0 ? B::AlgebraDim : unsigned(g() % (B::AlgebraDim + 1));
        return Make(n, beyond);
    }

    // A result argument: fresh, or holding stale entries, with some precision.
    MV Result(bool beyond) {
        // Half the results are default-constructed and half hold up to four stale entries. 1e-12
        // appears twice in the list, so it is picked twice as often as each other precision.
        MV r = g() % 2 ? MV{} : Make(unsigned(g() % 5), beyond);
        if constexpr (std::is_floating_point_v<T>) {
            const T precisions[] = {1e-12, 0.0, -0.0, -1.0, 0.5, std::numeric_limits<T>::quiet_NaN(), 1e-12};
            r.precision = precisions[g() % 7];
        } else {
            const T precisions[] = {0, 1, 5, -1};
            r.precision = precisions[g() % 4];
        }
        return r;
    }
};

}  // namespace Reference

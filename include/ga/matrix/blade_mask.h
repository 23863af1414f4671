#pragma once
// Sets of blade ids held as bits, and the conversions between a multivector
// and a column matrix over such a set. The k-th row of every matrix built over
// a mask belongs to the mask's k-th smallest id.

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "ga/bits.h"
#include "ga/errors.h"
#include "ga/matrix/matrix.h"
#include "ga/multivector.h"

namespace Vek::GA {

template <class Blade>
struct CBladeMask {
    static constexpr std::uint32_t kWordCount = (Blade::AlgebraDim + 31) / 32;
    // Bit positions of one word that can hold an id of the algebra.
    static constexpr std::uint32_t kBitsPerWord = Blade::AlgebraDim < 32 ? Blade::AlgebraDim : 32;

    // Bit (id % 32) of word (id / 32) is set when id is in the set.
    std::array<std::uint32_t, kWordCount> words{};

    void Clear() { words.fill(0); }

    // Ids beyond the algebra would land outside the words (or in bits that
    // GetIndex refuses), so they are rejected here.
    void Set(std::uint32_t id) {
        if (!Blade::IsValid(id)) throw std::invalid_argument(BladeIdOutOfRangeText(id, Blade::AlgebraDim));
        words[id / 32] |= std::uint32_t(1) << (id % 32);
    }

    bool Contains(std::uint32_t id) const { return Blade::IsValid(id) && ((words[id / 32] >> (id % 32)) & 1u) != 0; }

    // Number of ids in the set.
    std::uint32_t Size() const {
        std::uint32_t n = 0;
        for (std::uint32_t w : words) n += std::uint32_t(PopCount(w));
        return n;
    }

    // Calls f(id, position) for every id of the algebra in the set, ascending.
    template <class F>
    void ForEach(F&& f) const {
        std::uint32_t k = 0;
        for (std::uint32_t id = 0; id < Blade::AlgebraDim; ++id)
            if ((words[id / 32] >> (id % 32)) & 1u) f(id, k++);
    }

    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        ids.reserve(Size());
        ForEach([&](std::uint32_t id, std::uint32_t) { ids.push_back(id); });
        return ids;
    }

    // Whether id is in the set; index receives the number of set bits below it.
    bool GetIndex(std::uint32_t& index, std::uint32_t id) const {
        index = 0;
        const std::uint32_t word = id / 32;
        const std::uint32_t bit = id % 32;
        // An id whose word or bit lies beyond the algebra cannot be answered.
        if (word >= kWordCount || bit >= kBitsPerWord) {
            for (std::uint32_t w : words) index += std::uint32_t(PopCount(w));
            Fail(ErrorSites::GetIndex);
        }
        for (std::uint32_t w = 0; w < word; ++w) index += std::uint32_t(PopCount(words[w]));
        const std::uint32_t below = words[word] & ((std::uint32_t(1) << bit) - 1);
        index += std::uint32_t(PopCount(below));
        return ((words[word] >> bit) & 1u) != 0;
    }

    // Position of each blade of the algebra in the set, kNotInSet for the
    // others: GetIndex for ids known to be blades, by table.
    static constexpr std::uint32_t kNotInSet = ~std::uint32_t(0);
    std::array<std::uint32_t, Blade::AlgebraDim> Positions() const {
        std::array<std::uint32_t, Blade::AlgebraDim> at;
        at.fill(kNotInSet);
        ForEach([&](std::uint32_t id, std::uint32_t k) { at[id] = k; });
        return at;
    }

    // Order and repetition of the ids make no difference.
    static CBladeMask FromIds(const std::vector<std::uint32_t>& ids) {
        CBladeMask mask;
        for (std::uint32_t id : ids) mask.Set(id);
        return mask;
    }

    // The stored ids of a; with onlyNonzero, those whose coefficient does not
    // count as zero by a's precision.
    template <class T>
    static CBladeMask FromMultivector(const CDynamicMultivector<T, Blade>& a, bool onlyNonzero) {
        CBladeMask mask;
        for (const auto& [id, c] : a.coefficients)
            if (!onlyNonzero || !a.IsZero(c)) mask.Set(id);
        return mask;
    }

    bool operator==(const CBladeMask&) const = default;
};

// M becomes the column of A's stored coefficients over the mask (stored values
// copied exactly, near-zero ones included); A's ids outside the mask are ignored.
template <class T, class Blade>
void ToMatrix(CMatrix<T>& M, const CDynamicMultivector<T, Blade>& A, const CBladeMask<Blade>& mask) {
    Wrapped(ErrorSites::ToMatrix, [&] {
        M.SetSize(mask.Size(), 1);
        std::fill(M.data.begin(), M.data.end(), T(0));
        mask.ForEach([&](std::uint32_t id, std::uint32_t k) {
            auto it = A.coefficients.find(id);
            if (it != A.coefficients.end()) M.At(k, 0) = it->second;
        });
    });
}

// Column 0 of M's view is written into A over the mask, zeros included; A's
// other entries stay.
template <class T, class Blade>
void ToMultivector(CDynamicMultivector<T, Blade>& A, const CMatrix<T>& M, const CBladeMask<Blade>& mask) {
    Wrapped(ErrorSites::ToMultivector, [&] {
        const std::uint64_t rows = M.Rows();
        if (rows != mask.Size()) Fail(ErrorSites::ToMultivectorMask);
        auto store = [&](std::uint32_t id, std::uint32_t k) {
            if (k >= rows) Fail(ErrorSites::ToMultivectorRow);
            A.coefficients.insert_or_assign(id, M.At(k, 0));
        };
        mask.ForEach(store);
    });
}

namespace detail {
inline constexpr std::uint64_t kAhead = 4;
}  // namespace detail

// Asks the processor to load a multivector's storage (a hint only).
template <class T, class Blade>
void Prefetch(const CDynamicMultivector<T, Blade>& m) {
    const char* p = reinterpret_cast<const char*>(&m);
    for (std::size_t offset = 0; offset < sizeof m; offset += 64) __builtin_prefetch(p + offset);
}

// The target becomes rows x mvs.size(): column t holds mvs[t]'s stored
// coefficients over the mask; rows from the mask size on stay 0. mvs is any
// sequence with size() and operator[] giving multivectors; each is read once
// and every element of the target is written once.
template <class Target, class List, class Blade>
void ToMatrixBatchInto(Target& out, const List& mvs, const CBladeMask<Blade>& mask, std::uint64_t rows) {
    using T = std::remove_cvref_t<decltype(out.At(0, 0))>;
    if (rows < mask.Size()) throw std::invalid_argument("fewer matrix rows than blade mask ids");
    const std::uint64_t count = mvs.size();
    out.SetSize(rows, count, false);
    if (rows == 0 || count == 0) return;
    constexpr std::uint32_t kNone = CBladeMask<Blade>::kNotInSet;
    const auto rowOf = mask.Positions();
    const std::uint32_t used = mask.Size();
    std::array<T, Blade::AlgebraDim> column;
    for (std::uint64_t t = 0; t < count; ++t) {
        // Multivectors of a long list lie scattered in memory: fetch the
        // entries of one a few steps ahead, and let the list fetch what
        // leads to one further ahead, if it can.
        if (t + detail::kAhead < count) Prefetch(mvs[t + detail::kAhead]);
        if constexpr (requires { mvs.Prefetch(t); })
            if (t + 2 * detail::kAhead < count) mvs.Prefetch(t + 2 * detail::kAhead);
        column.fill(T(0));
        for (const auto& [id, c] : mvs[t].coefficients)
            if (Blade::IsValid(id) && rowOf[id] != kNone) column[rowOf[id]] = c;
        for (std::uint32_t k = 0; k < used; ++k) out.At(k, t) = column[k];
        for (std::uint64_t k = used; k < rows; ++k) out.At(k, t) = T(0);
    }
}

template <class T, class Blade, class List>
void ToMatrixBatch(CMatrix<T>& M, const List& mvs, const CBladeMask<Blade>& mask, std::uint64_t rows) {
    CMatrixTarget<T> target(M);
    ToMatrixBatchInto(target, mvs, mask, rows);
}

// `columns` new multivectors; multivector i holds the values of column i of
// M's view over the mask that are not equal to 0 (NaN included), without a
// tolerance test. M is not read when the mask or `columns` is empty, so a
// matrix with no rows still gives its columns.
template <class T, class Blade>
std::vector<CDynamicMultivector<T, Blade>> NonzeroColumnsToMultivectors(const CMatrix<T>& M,
                                                                        const CBladeMask<Blade>& mask,
                                                                        std::uint64_t columns) {
    const std::uint32_t size = mask.Size();
    if (size != 0 && columns != 0 && (M.Rows() < size || M.Cols() < columns))
        throw std::invalid_argument("matrix smaller than the blade mask and column count");
    std::vector<CDynamicMultivector<T, Blade>> out(columns);
    if (size == 0) return out;
    for (std::uint64_t i = 0; i < columns; ++i) {
        mask.ForEach([&](std::uint32_t id, std::uint32_t k) {
            const T v = M.At(k, i);
            if (v != T(0)) out[i].coefficients.emplace(id, v);
        });
    }
    return out;
}

}  // namespace Vek::GA

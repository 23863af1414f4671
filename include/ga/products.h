#pragma once
// Product kernels: geometric, inner and outer product of sparse multivectors,
// each also with the reverse or the conjugate on either operand.
//
// A kernel writes into a result supplied by the caller (a different object
// from both operands): the result's stored coefficients are zeroed first and
// stay stored; every term is tested on its own against the result's precision
// before it is added. Nothing is pruned here. Integer coefficients wrap in
// two's complement; overflow is not detected.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "ga/multivector.h"
#include "ga/scalar.h"

namespace Vek::GA {

namespace detail {

// Pair rules: whether e_a e_b gives a term, and its blade and sign.
struct GeometricPair {
    template <class Blade>
    static bool Apply(int& sign, std::uint32_t& id, std::uint32_t a, std::uint32_t b) {
        id = a ^ b;
        sign = Blade::ReorderSign(a, b) ^ Blade::MetricSign(a, b);
        return true;
    }
};

struct InnerPair {
    template <class Blade>
    static bool Apply(int& sign, std::uint32_t& id, std::uint32_t a, std::uint32_t b) {
        return Blade::InnerProductBlade(sign, id, a, b);
    }
};

struct OuterPair {
    template <class Blade>
    static bool Apply(int& sign, std::uint32_t& id, std::uint32_t a, std::uint32_t b) {
        return Blade::OuterProductBlade(sign, id, a, b);
    }
};

// Involutions that the flags of a kernel may apply to its operands.
struct NoInvolution {
    template <class Blade>
    static int Sign(std::uint32_t) {
        return 0;
    }
};

struct ReverseInvolution {
    template <class Blade>
    static int Sign(std::uint32_t id) {
        return Blade::ReverseSign(id);
    }
};

struct ConjugateInvolution {
    template <class Blade>
    static int Sign(std::uint32_t id) {
        return Blade::ConjugateSign(id);
    }
};

// The result map while a kernel adds terms into it. Valid ids keep the
// iterator of their entry in a slot, so a term costs one ordered lookup only
// the first time its id occurs; other ids go through the map every time.
template <class T, class B>
class CTermSink {
    using MV = CDynamicMultivector<T, B>;
    using Iterator = typename MV::Map::iterator;
    // Slots hold iterators across insertions, which a node-based map keeps valid.
    static_assert(std::is_same_v<typename MV::Map, std::map<std::uint32_t, T>>,
                  "the slot cache needs iterators that survive insertion");

public:
    // Zeroes every stored coefficient; the entries stay.
    explicit CTermSink(MV& result) : result_(result) {
        slots_.fill(result.coefficients.end());
        for (auto it = result.coefficients.begin(); it != result.coefficients.end(); ++it) {
            it->second = T(0);
            if (B::IsValid(it->first)) slots_[it->first] = it;
        }
    }

    // Adds t into blade k unless t counts as zero by the result's precision.
    void Add(std::uint32_t k, const T& t) {
        if (result_.IsZero(t)) return;
        if (!B::IsValid(k)) {
            auto [it, inserted] = result_.coefficients.insert({k, t});
            if (!inserted) it->second = Arith::Add(t, it->second);
            return;
        }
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

// The entries of an operand in ascending id, laid out contiguously so the
// inner loop of a kernel does not walk the tree.
template <class T, class B>
class CEntryList {
public:
    explicit CEntryList(const CDynamicMultivector<T, B>& m) : size_(m.coefficients.size()) {
        // More entries than blades only with ids beyond the algebra.
        std::pair<std::uint32_t, T>* out = local_.data();
        if (size_ > local_.size()) {
            spill_.resize(size_);
            out = spill_.data();
        }
        for (const auto& [id, c] : m.coefficients) *out++ = {id, c};
    }

    const std::pair<std::uint32_t, T>* begin() const { return spill_.empty() ? local_.data() : spill_.data(); }
    const std::pair<std::uint32_t, T>* end() const { return begin() + size_; }

private:
    std::array<std::pair<std::uint32_t, T>, B::AlgebraDim> local_{};
    std::vector<std::pair<std::uint32_t, T>> spill_;
    std::size_t size_;
};

// The one product kernel. With fa alone the involution is applied to each
// entry of a before its inner loop; with fb alone b becomes the outer loop
// and each of its entries is involuted the same way. With both flags the
// kernel forms b * a and involutes the result at the end, since either
// involution reverses the order of factors: inv(b a) = inv(a) inv(b).
template <class Pair, class Inv, class T, class B>
void Product(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool fa,
             const CDynamicMultivector<T, B>& b, bool fb) {
    CTermSink<T, B> sink(result);
    if (a.coefficients.empty() || b.coefficients.empty()) return;

    int s = 0;
    std::uint32_t k = 0;
    if (!fb) {
        const CEntryList<T, B> inner(b);
        for (const auto& [i, xa] : a.coefficients) {
            const T x = fa ? Arith::ApplySign(Inv::template Sign<B>(i), xa) : xa;
            for (const auto& [j, y] : inner) {
                if (!Pair::template Apply<B>(s, k, i, j)) continue;
                sink.Add(k, Arith::Mul(y, Arith::ApplySign(s, x)));
            }
        }
    } else if (!fa) {
        const CEntryList<T, B> inner(a);
        for (const auto& [j, yb] : b.coefficients) {
            const T y = Arith::ApplySign(Inv::template Sign<B>(j), yb);
            for (const auto& [i, x] : inner) {
                if (!Pair::template Apply<B>(s, k, i, j)) continue;
                sink.Add(k, Arith::Mul(y, Arith::ApplySign(s, x)));
            }
        }
    } else {
        const CEntryList<T, B> inner(a);
        for (const auto& [j, y] : b.coefficients) {
            for (const auto& [i, x] : inner) {
                if (!Pair::template Apply<B>(s, k, j, i)) continue;
                sink.Add(k, Arith::Mul(x, Arith::ApplySign(s, y)));
            }
        }
        for (auto& [id, c] : result.coefficients) c = Arith::ApplySign(Inv::template Sign<B>(id), c);
    }
}

}  // namespace detail

template <class T, class B>
void GeometricProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a,
                      const CDynamicMultivector<T, B>& b) {
    detail::Product<detail::GeometricPair, detail::NoInvolution>(result, a, false, b, false);
}

template <class T, class B>
void InnerProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a,
                  const CDynamicMultivector<T, B>& b) {
    detail::Product<detail::InnerPair, detail::NoInvolution>(result, a, false, b, false);
}

template <class T, class B>
void OuterProduct(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a,
                  const CDynamicMultivector<T, B>& b) {
    detail::Product<detail::OuterPair, detail::NoInvolution>(result, a, false, b, false);
}

template <class T, class B>
void GeometricProductRev(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool revA,
                         const CDynamicMultivector<T, B>& b, bool revB) {
    detail::Product<detail::GeometricPair, detail::ReverseInvolution>(result, a, revA, b, revB);
}

template <class T, class B>
void InnerProductRev(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool revA,
                     const CDynamicMultivector<T, B>& b, bool revB) {
    detail::Product<detail::InnerPair, detail::ReverseInvolution>(result, a, revA, b, revB);
}

template <class T, class B>
void OuterProductRev(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool revA,
                     const CDynamicMultivector<T, B>& b, bool revB) {
    detail::Product<detail::OuterPair, detail::ReverseInvolution>(result, a, revA, b, revB);
}

template <class T, class B>
void GeometricProductConj(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool conjA,
                          const CDynamicMultivector<T, B>& b, bool conjB) {
    detail::Product<detail::GeometricPair, detail::ConjugateInvolution>(result, a, conjA, b, conjB);
}

template <class T, class B>
void InnerProductConj(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool conjA,
                      const CDynamicMultivector<T, B>& b, bool conjB) {
    detail::Product<detail::InnerPair, detail::ConjugateInvolution>(result, a, conjA, b, conjB);
}

template <class T, class B>
void OuterProductConj(CDynamicMultivector<T, B>& result, const CDynamicMultivector<T, B>& a, bool conjA,
                      const CDynamicMultivector<T, B>& b, bool conjB) {
    detail::Product<detail::OuterPair, detail::ConjugateInvolution>(result, a, conjA, b, conjB);
}

// Scalar part of a b: sum over the ids stored in both of x y e_k e_k, whose
// sign is the conjugate sign of k. No tolerance test.
template <class T, class B>
T ScalarProduct(const CDynamicMultivector<T, B>& a, const CDynamicMultivector<T, B>& b) {
    T sum = T(0);
    for (const auto& [k, x] : a.coefficients) {
        auto it = b.coefficients.find(k);
        if (it == b.coefficients.end()) continue;
        const T xy = Arith::Mul(x, it->second);
        sum = B::ConjugateSign(k) ? Arith::Sub(sum, xy) : Arith::Add(sum, xy);
    }
    return sum;
}

}  // namespace Vek::GA

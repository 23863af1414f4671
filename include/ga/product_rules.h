#pragma once
// Which pairs of basis blades give a term in the geometric, inner and outer
// products, the term's blade and sign, and the sign an involution puts on a
// blade. The kernels, the product matrices and tensors and the predictions
// all take them from here; detail/pair_tables.h lays them out as compile-time
// tables. The rules are written over a blade type such as CBlade (blade.h).
//
// Signs are bits: 0 keeps, 1 negates.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vek::GA {

enum class EInvolution : int { Identity = 0, Reverse = 1, Conjugate = 2 };

// What a name other than "id", "rev" and "conj" means: an error, or no
// involution.
enum class EUnknownInvolution { Fail, MeansIdentity };

inline EInvolution ParseInvolution(const std::string& name, EUnknownInvolution unknown) {
    if (name == "rev") return EInvolution::Reverse;
    if (name == "conj") return EInvolution::Conjugate;
    if (name == "id" || unknown == EUnknownInvolution::MeansIdentity) return EInvolution::Identity;
    throw std::runtime_error("Unknown involution: " + name);
}

// Sign bit of blade id under an involution; codes other than Reverse and
// Conjugate act as Identity. With a constant involution the choice folds away.
template <class Blade>
constexpr int InvolutionSign(EInvolution inv, std::uint32_t id) {
    if (inv == EInvolution::Reverse) return Blade::ReverseSign(id);
    if (inv == EInvolution::Conjugate) return Blade::ConjugateSign(id);
    return 0;
}

namespace detail {

// Sign of e_a e_b. For disjoint blades the metric part is 0, so this one sign
// serves all three products.
template <class Blade>
constexpr int PairSign(std::uint32_t a, std::uint32_t b) {
    return Blade::ReorderSign(a, b) ^ Blade::MetricSign(a, b);
}

// Pair rules: Passes(a, b) tells whether e_a e_b gives a term (symmetric in a
// and b); Apply gives the term's blade a XOR b and its sign, or false.
struct GeometricPair {
    static constexpr bool Passes(std::uint32_t, std::uint32_t) { return true; }

    template <class Blade>
    static constexpr bool Apply(int& sign, std::uint32_t& id, std::uint32_t a, std::uint32_t b) {
        id = a ^ b;
        sign = PairSign<Blade>(a, b);
        return true;
    }
};

// Inner product without scalar terms: the factors of one blade contain the
// other's. A pair that fails leaves sign and id as they were.
struct InnerPair {
    static constexpr bool Passes(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t common = a & b;
        return a != 0 && b != 0 && (common == a || common == b);
    }

    template <class Blade>
    static constexpr bool Apply(int& sign, std::uint32_t& id, std::uint32_t a, std::uint32_t b) {
        if (!Passes(a, b)) return false;
        id = a ^ b;
        sign = PairSign<Blade>(a, b);
        return true;
    }
};

// Outer product: disjoint blades only. A pair that fails sets id to 0.
struct OuterPair {
    static constexpr bool Passes(std::uint32_t a, std::uint32_t b) { return (a & b) == 0; }

    template <class Blade>
    static constexpr bool Apply(int& sign, std::uint32_t& id, std::uint32_t a, std::uint32_t b) {
        if (!Passes(a, b)) {
            id = 0;
            return false;
        }
        id = a ^ b;
        sign = PairSign<Blade>(a, b);
        return true;
    }
};

}  // namespace detail

}  // namespace Vek::GA

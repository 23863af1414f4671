#pragma once
// Rules on basis blades of the algebra with Dim basis vectors and signature
// mask Sig (bit i set: e_i squares to -1). A blade id has bit i set when e_i is
// a factor; factors are taken in ascending index order. Every sign is a bit:
// 0 keeps, 1 negates; signs of successive steps combine by exclusive or.
//
// The rules assume valid ids (below AlgebraDim); callers check ids that come
// from outside.

#include <cstdint>

#include "ga/bits.h"

namespace Vek::GA {

template <unsigned Dim, unsigned Sig>
class CBlade {
    static_assert(Dim >= 1 && Dim <= 5, "a blade mask must fit one 32-bit word");
    static_assert((Sig >> Dim) == 0, "signature bits beyond the dimension");

public:
    static constexpr unsigned VectorSpaceDim = Dim;
    static constexpr unsigned Signature = Sig;
    static constexpr std::uint32_t AlgebraDim = std::uint32_t(1) << Dim;
    static constexpr std::uint32_t PseudoscalarId = AlgebraDim - 1;

    static constexpr bool IsValid(std::uint32_t id) { return id < AlgebraDim; }

    static constexpr unsigned Grade(std::uint32_t id) { return PopCount(id); }

    // Sign of reordering e_a e_b into ascending index order.
    static constexpr int ReorderSign(std::uint32_t a, std::uint32_t b) { return Parity(ReorderMask(a) & b); }

    // Sign from squaring the shared basis vectors of negative square.
    static constexpr int MetricSign(std::uint32_t a, std::uint32_t b) { return Parity(a & b & Sig); }

    static constexpr int ReverseSign(std::uint32_t id) {
        return IsValid(id) ? int((kReverseBits >> id) & 1u) : int((Grade(id) >> 1) & 1u);
    }

    static constexpr int ConjugateSign(std::uint32_t id, unsigned& grade, unsigned& negCount) {
        grade = Grade(id);
        negCount = PopCount(id & Sig);
        return int(((grade >> 1) ^ negCount) & 1u);
    }

    static constexpr int ConjugateSign(std::uint32_t id) {
        if (IsValid(id)) return int((kConjugateBits >> id) & 1u);
        unsigned grade = 0, negCount = 0;
        return ConjugateSign(id, grade, negCount);
    }

    // Sign of e_id I^-1; the dual blade is id XOR PseudoscalarId.
    static constexpr int DualSign(std::uint32_t id) {
        return IsValid(id) ? int((kDualBits >> id) & 1u) : CountedDualSign(id);
    }

    // Sign of I e_id; the left dual blade is id XOR PseudoscalarId.
    static constexpr int LeftDualSign(std::uint32_t id) {
        return IsValid(id) ? int((kLeftDualBits >> id) & 1u) : CountedLeftDualSign(id);
    }

    // Bit j set when an odd number of the bits of a above j are set.
    static constexpr std::uint32_t ReorderMask(std::uint32_t a) {
        std::uint32_t r = 0;
        for (unsigned k = 1; k < Dim; ++k) r ^= (a >> k) & ((std::uint32_t(1) << (Dim - k)) - 1);
        return r;
    }

private:
    static constexpr int Parity(std::uint32_t x) { return __builtin_parity(x); }

    // Bit id set: the blade's sign is 1 (the involutions run per entry, so
    // these are looked up rather than counted).
    template <class SignOf>
    static constexpr std::uint32_t SignBits(SignOf signOf) {
        std::uint32_t bits = 0;
        for (std::uint32_t id = 0; id < AlgebraDim; ++id) bits |= std::uint32_t(signOf(id)) << id;
        return bits;
    }
    static constexpr std::uint32_t kReverseBits = SignBits([](std::uint32_t id) { return int((Grade(id) >> 1) & 1u); });
    static constexpr std::uint32_t kConjugateBits = SignBits([](std::uint32_t id) {
        unsigned grade = 0, negCount = 0;
        return ConjugateSign(id, grade, negCount);
    });
    static constexpr int CountedDualSign(std::uint32_t id) {
        return ReorderSign(id, PseudoscalarId) ^ MetricSign(id, PseudoscalarId) ^ kPseudoscalarSquareSign;
    }
    static constexpr int CountedLeftDualSign(std::uint32_t id) {
        return ReorderSign(PseudoscalarId, id) ^ MetricSign(PseudoscalarId, id);
    }
    static constexpr std::uint32_t kDualBits = SignBits([](std::uint32_t id) { return CountedDualSign(id); });
    static constexpr std::uint32_t kLeftDualBits = SignBits([](std::uint32_t id) { return CountedLeftDualSign(id); });

    // 1 when I I = -1.
    static constexpr int kPseudoscalarSquareSign = int((Dim * (Dim - 1) / 2 + PopCount(Sig)) & 1u);
};

}  // namespace Vek::GA

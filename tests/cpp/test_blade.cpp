// Blade rules checked against a brute-force evaluation of their definitions:
// write out the factors, count the transpositions that sort them, square the
// shared basis vectors.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "ga/blade.h"
#include "ga/product_rules.h"

using namespace Vek::GA;

namespace {

// sign is a parity flag: 1 means the result is negated.
struct Signed {
    int sign;
    std::uint32_t id;
};

// Bit positions in ascending order: id 5 gives {0, 2}.
std::vector<unsigned> Factors(std::uint32_t id) {
    std::vector<unsigned> f;
    for (unsigned i = 0; i < 32; ++i)
        if (id >> i & 1u) f.push_back(i);
    return f;
}

// Returns only the parity of the inversion count. For {2, 0, 1}, the pairs (2, 0) and (2, 1) give
// 2 inversions, so the result is 0.
int Inversions(const std::vector<unsigned>& seq) {
    int n = 0;
    for (std::size_t i = 0; i < seq.size(); ++i)
        for (std::size_t j = i + 1; j < seq.size(); ++j)
            if (seq[i] > seq[j]) ++n;
    return n & 1;
}

// e_a e_b from the definition.
Signed BruteProduct(std::uint32_t a, std::uint32_t b, unsigned sig) {
    // Puts a's factors before b's. The parity of sorting them is the reordering sign, and each
    // shared factor whose Sig bit is set flips it once more. For a = 3, b = 1 with Sig 0, the
    // sequence {0, 1, 0} has one inversion, giving sign 1 and id 2, as in ListedCases.
    std::vector<unsigned> seq = Factors(a);
    for (unsigned f : Factors(b)) seq.push_back(f);
    int sign = Inversions(seq);
    for (unsigned f : Factors(a & b))
        if (sig >> f & 1u) sign ^= 1;
    return {sign, a ^ b};
}

// The sorting parity alone, without the metric flips.
int BruteReorder(std::uint32_t a, std::uint32_t b) {
    std::vector<unsigned> seq = Factors(a);
    for (unsigned f : Factors(b)) seq.push_back(f);
    return Inversions(seq);
}

// Sign of writing the factors of a blade in reverse order.
int BruteReverse(std::uint32_t id) {
    // A blade of k factors reversed has k(k-1)/2 inversions, so grade 2 gives 1 and grade 4 gives
    // 0.
    std::vector<unsigned> f = Factors(id);
    return Inversions(std::vector<unsigned>(f.rbegin(), f.rend()));
}

template <class B>
std::set<std::uint32_t> IdsWithSign(int (*sign)(std::uint32_t)) {
    std::set<std::uint32_t> ids;
    for (std::uint32_t id = 0; id < B::AlgebraDim; ++id)
        if (sign(id)) ids.insert(id);
    return ids;
}

}  // namespace

// The three blade types of the four builds, and one wider mixed signature that
// checks the rules are general in Dim and Sig.
template <class B>
class BladeRules : public ::testing::Test {};
using BladeTypes = ::testing::Types<CBlade<4, 0>, CBlade<4, 8>, CBlade<3, 0>, CBlade<5, 0b10110>>;
TYPED_TEST_SUITE(BladeRules, BladeTypes);

TYPED_TEST(BladeRules, MatchBruteForceDefinitions) {
    using B = TypeParam;
    constexpr unsigned Sig = B::Signature;
    constexpr std::uint32_t I = B::PseudoscalarId;
    const Signed ii = BruteProduct(I, I, Sig);  // I I = (-1)^ii.sign
    ASSERT_EQ(ii.id, 0u);

    for (std::uint32_t a = 0; a < B::AlgebraDim; ++a) {
        SCOPED_TRACE(a);
        const unsigned grade = unsigned(Factors(a).size());
        EXPECT_EQ(B::Grade(a), grade);
        EXPECT_EQ(B::ReverseSign(a), BruteReverse(a));

        // e_a times its conjugate is +1, so the conjugate sign is the sign of e_a e_a.
        unsigned g = 99, neg = 99;
        // g and neg start at 99 so the check proves the call writes them: g gets the grade, and
        // neg gets the number of factors whose Sig bit is set.
        EXPECT_EQ(B::ConjugateSign(a, g, neg), BruteProduct(a, a, Sig).sign);
        EXPECT_EQ(g, grade);
        EXPECT_EQ(neg, unsigned(Factors(a & Sig).size()));
        // The conjugate flag is the reverse flag with one flip per factor whose Sig bit is set.
        EXPECT_EQ(B::ConjugateSign(a), BruteReverse(a) ^ int(neg & 1u));

        // Dual: e_a I^-1 = e_a I (I I)^-1; left dual: I e_a.
        EXPECT_EQ(B::DualSign(a), BruteProduct(a, I, Sig).sign ^ ii.sign);
        EXPECT_EQ(B::LeftDualSign(a), BruteProduct(I, a, Sig).sign);
        // Applying the dual twice multiplies by (I I)^-1.
        EXPECT_EQ(B::DualSign(a) ^ B::DualSign(a ^ I), ii.sign);

        for (std::uint32_t b = 0; b < B::AlgebraDim; ++b) {
            SCOPED_TRACE(b);
            const Signed gp = BruteProduct(a, b, Sig);
            EXPECT_EQ(B::ReorderSign(a, b), BruteReorder(a, b));
            EXPECT_EQ(B::MetricSign(a, b), int(Factors(a & b & Sig).size() & 1u));
            EXPECT_EQ(B::ReorderSign(a, b) ^ B::MetricSign(a, b), gp.sign);

            // Inner product without scalar terms: one blade's factors contain the other's.
            const bool inner = a != 0 && b != 0 && ((a & b) == a || (a & b) == b);
            // Sentinel values show whether Apply leaves its outputs untouched when it returns
            // false.
            int sign = 7;
            std::uint32_t id = 77;
            EXPECT_EQ(detail::InnerPair::Apply<B>(sign, id, a, b), inner);
            if (inner) {
                EXPECT_EQ(sign, gp.sign);
                EXPECT_EQ(id, gp.id);
                // The inner result's grade is the difference of the two grades.
                EXPECT_EQ(B::Grade(id), grade > B::Grade(b) ? grade - B::Grade(b) : B::Grade(b) - grade);
            } else {
                EXPECT_EQ(sign, 7);
                EXPECT_EQ(id, 77u);
            }

            sign = 7;
            id = 77;
            // The outer product survives only when the blades share no factor, and then the id is
            // their union.
            const bool outer = (a & b) == 0;
            EXPECT_EQ(detail::OuterPair::Apply<B>(sign, id, a, b), outer);
            if (outer) {
                EXPECT_EQ(sign, gp.sign);
                EXPECT_EQ(id, a | b);
            } else {
                // After a false outer Apply the sign keeps its sentinel, but the id is expected to
                // be 0.
                EXPECT_EQ(sign, 7);
                EXPECT_EQ(id, 0u);
            }
        }
    }
}

using Ids = std::set<std::uint32_t>;

TEST(BladeRules, SignTableDim4Sig0) {
    using B = CBlade<4, 0>;
    // Fixed sets of ids whose flag is 1, so any change to a sign rule shows up as a changed set.
    EXPECT_EQ(IdsWithSign<B>(B::ReverseSign), (Ids{3, 5, 6, 7, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(IdsWithSign<B>(B::ConjugateSign), (Ids{3, 5, 6, 7, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(IdsWithSign<B>(B::DualSign), (Ids{2, 3, 6, 7, 8, 9, 12, 13}));
    EXPECT_EQ(IdsWithSign<B>(B::LeftDualSign), (Ids{1, 3, 4, 6, 9, 11, 12, 14}));
}

TEST(BladeRules, SignTableDim4Sig8) {
    using B = CBlade<4, 8>;
    // The reverse set matches the Sig 0 table because BruteReverse ignores the signature. The
    // other three sets differ.
    EXPECT_EQ(IdsWithSign<B>(B::ReverseSign), (Ids{3, 5, 6, 7, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(IdsWithSign<B>(B::ConjugateSign), (Ids{3, 5, 6, 7, 8, 15}));
    EXPECT_EQ(IdsWithSign<B>(B::DualSign), (Ids{0, 1, 4, 5, 8, 9, 12, 13}));
    EXPECT_EQ(IdsWithSign<B>(B::LeftDualSign), (Ids{1, 3, 4, 6, 8, 10, 13, 15}));
}

TEST(BladeRules, SignTableDim3Sig0) {
    using B = CBlade<3, 0>;
    EXPECT_EQ(IdsWithSign<B>(B::ReverseSign), (Ids{3, 5, 6, 7}));
    EXPECT_EQ(IdsWithSign<B>(B::ConjugateSign), (Ids{3, 5, 6, 7}));
    EXPECT_EQ(IdsWithSign<B>(B::DualSign), (Ids{0, 1, 4, 5}));
    EXPECT_EQ(IdsWithSign<B>(B::LeftDualSign), (Ids{2, 3, 6, 7}));
}

TEST(BladeRules, ClosedFormsPerBuild) {
    using B40 = CBlade<4, 0>;
    using B48 = CBlade<4, 8>;
    using B30 = CBlade<3, 0>;
    for (std::uint32_t id = 0; id < 16; ++id) {
        // Bit formulas checked against every id. For id 6: (6>>1)&7 = 3, (6>>2)&3 = 1 and (6>>3)&1
        // = 0, so r4 is 2. __builtin_parity(2) is 1, so B40::DualSign(6) is 1, which agrees with 6
        // being in the Sig 0 dual set.
        const auto r4 = ((id >> 1) & 7u) ^ ((id >> 2) & 3u) ^ ((id >> 3) & 1u);
        EXPECT_EQ(B40::ReorderMask(id), r4);
        EXPECT_EQ(B40::DualSign(id), __builtin_parity(r4));
        EXPECT_EQ(B48::DualSign(id), __builtin_parity(r4) ^ int(id >> 3 & 1u) ^ 1);
        EXPECT_EQ(B40::LeftDualSign(id), __builtin_parity(id & 5u));
        EXPECT_EQ(B48::LeftDualSign(id), __builtin_parity(id & 5u) ^ int(id >> 3 & 1u));
    }
    for (std::uint32_t id = 0; id < 8; ++id) {
        const auto r3 = ((id >> 1) & 3u) ^ ((id >> 2) & 1u);
        EXPECT_EQ(B30::ReorderMask(id), r3);
        EXPECT_EQ(B30::DualSign(id), __builtin_parity(r3) ^ 1);
        EXPECT_EQ(B30::LeftDualSign(id), int(id >> 1 & 1u));
    }
}

TEST(BladeRules, ListedCases) {
    using B = CBlade<4, 0>;
    int sign = 5;
    std::uint32_t id = 55;
    ASSERT_TRUE(detail::InnerPair::Apply<B>(sign, id, 3, 1));  // e_0 e_1 e_0 = -e_1
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(sign, 1);
    // With the operands swapped, the same id 2 comes out with sign 0.
    ASSERT_TRUE(detail::InnerPair::Apply<B>(sign, id, 1, 3));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(B::ReorderSign(2, 1), 1);
    EXPECT_EQ(B::ReorderSign(1, 2), 0);

    sign = 5;
    // Ids 1 and 3 share e_0, so there is no outer term. The sign keeps 5 and the id is set to 0.
    ASSERT_FALSE(detail::OuterPair::Apply<B>(sign, id, 1, 3));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(sign, 5);
    ASSERT_TRUE(detail::OuterPair::Apply<B>(sign, id, 2, 1));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(sign, 1);
    // The scalar id 0 times blade 6 gives 6 with no sign.
    ASSERT_TRUE(detail::OuterPair::Apply<B>(sign, id, 0, 6));
    EXPECT_EQ(id, 6u);
    EXPECT_EQ(sign, 0);

    using M = CBlade<4, 8>;
    EXPECT_EQ(M::ReorderSign(8, 8) ^ M::MetricSign(8, 8), 1);  // e_3 e_3 = -1
    EXPECT_EQ(M::ReorderSign(9, 9) ^ M::MetricSign(9, 9), 0);  // (e_0 e_3)^2 = +1
    unsigned g = 9, n = 9;
    // With Sig 0 the single factor e_3 counts as no negative factor; with Sig 8 it counts as one,
    // which flips the conjugate.
    EXPECT_EQ(B::ConjugateSign(8, g, n), 0);
    EXPECT_EQ(g, 1u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(M::ConjugateSign(8, g, n), 1);
    EXPECT_EQ(g, 1u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(M::ConjugateSign(0, g, n), 0);
    EXPECT_EQ(g, 0u);
    EXPECT_EQ(n, 0u);

    using E3 = CBlade<3, 0>;
    EXPECT_EQ(E3::DualSign(3), 0);      // dual of e_0 e_1 is +e_2
    EXPECT_EQ(E3::LeftDualSign(3), 1);  // left dual is -e_2
    EXPECT_EQ(E3::PseudoscalarId, 7u);
    EXPECT_EQ(B::PseudoscalarId, 15u);
}

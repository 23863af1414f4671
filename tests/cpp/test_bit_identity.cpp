// The kernels, involutions and entry-wise operations against the node-map
// reference (reference_kernels.h): the same stored ids and the same bits of
// every coefficient, on random operands drawn from edge values, for every
// flag combination and every build's scalar type and algebra.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "ga/blade.h"
#include "ga/builds.h"
#include "ga/entrywise.h"
#include "ga/involutions.h"
#include "ga/matrix/matrix.h"
#include "ga/matrix/solve.h"
#include "ga/multivector.h"
#include "ga/products.h"
#include "reference_kernels.h"

using namespace Vek::GA;
using namespace Vek::GA::Builds;

namespace {

using Reference::BitsOf;
using Reference::CGenerator;
using Reference::EdgeValues;
using Reference::Same;
using Reference::ToReference;

// Selects the pair rule: geometric, inner or outer.
enum class Kind { GP, IP, OP };
enum class Inv { Rev, Conj };

// Calls the plain library product only when neither operand has an involution and the reverse is
// selected. Every other case goes through the Rev or Conj form with both flags, including Conj
// with no flags.
template <class MV>
void Library(Kind kind, Inv inv, MV& r, const MV& a, bool fa, const MV& b, bool fb) {
    const bool conj = inv == Inv::Conj;
    switch (kind) {
        case Kind::GP:
            if (!fa && !fb && !conj) return GeometricProduct(r, a, b);
            return conj ? GeometricProductConj(r, a, fa, b, fb) : GeometricProductRev(r, a, fa, b, fb);
        case Kind::IP:
            if (!fa && !fb && !conj) return InnerProduct(r, a, b);
            return conj ? InnerProductConj(r, a, fa, b, fb) : InnerProductRev(r, a, fa, b, fb);
        case Kind::OP:
            if (!fa && !fb && !conj) return OuterProduct(r, a, b);
            return conj ? OuterProductConj(r, a, fa, b, fb) : OuterProductRev(r, a, fa, b, fb);
    }
}

template <class R>
void ReferenceKernel(Kind kind, Inv inv, R& r, const R& a, bool fa, const R& b, bool fb) {
    using namespace Reference;
    // The tag object's type becomes Pair, so one lambda serves all three kinds.
    auto run = [&](auto pair) {
        using Pair = decltype(pair);
        if (inv == Inv::Conj)
            Product<Pair, ConjugateInvolution>(r, a, fa, b, fb);
        else
            Product<Pair, ReverseInvolution>(r, a, fa, b, fb);
    };
    switch (kind) {
        case Kind::GP: return run(GeometricPair{});
        case Kind::IP: return run(InnerPair{});
        case Kind::OP: return run(OuterPair{});
    }
}

// Each round draws two operands and a starting result. It runs 3 kinds, 2 involutions and 4 flag
// settings, 24 runs, each starting both sides from a copy of the same result, so stale entries and
// the precision are compared too. ASSERT stops at the first mismatch.
template <class MV>
void ExpectKernelsMatch(std::uint64_t seed, int rounds, bool beyond) {
    CGenerator<MV> gen(seed);
    for (int round = 0; round < rounds; ++round) {
        const MV a = gen.Operand(beyond), b = gen.Operand(beyond), start = gen.Result(beyond);
        const auto ra = ToReference(a), rb = ToReference(b);
        for (Kind kind : {Kind::GP, Kind::IP, Kind::OP})
            for (Inv inv : {Inv::Rev, Inv::Conj})
                for (int flags = 0; flags < 4; ++flags) {
                    // Bit 0 of flags sets fa and bit 1 sets fb.
                    const bool fa = flags & 1, fb = flags & 2;
                    MV got = start;
                    auto want = ToReference(start);
                    Library(kind, inv, got, a, fa, b, fb);
                    ReferenceKernel(kind, inv, want, ra, fa, rb, fb);
                    ASSERT_TRUE(Same(got, want))
                        << "round " << round << " kind " << int(kind) << " inv " << int(inv) << " flags " << flags;
                    // Both sides are pruned under the same precision and compared again, so the
                    // library's Prune is checked as well.
                    got.Prune();
                    want.Prune();
                    ASSERT_TRUE(Same(got, want)) << "pruned, round " << round;
                }
        // The scalar product is compared by bits, so signed zeros and NaN payloads must match too.
        ASSERT_EQ(BitsOf(ScalarProduct(a, b)), BitsOf(Reference::ScalarProduct(ra, rb))) << round;
    }
}

template <class MV>
void ExpectEntryWiseMatch(std::uint64_t seed, int rounds, bool beyond) {
    using T = typename MV::Scalar;
    using B = typename MV::Blade;
    CGenerator<MV> gen(seed);
    for (int round = 0; round < rounds; ++round) {
        MV a = gen.Operand(beyond);
        // a's precision is taken from a Result draw, so Merge's zero test runs under varied
        // tolerances.
        a.precision = gen.Result(false).precision;
        const MV b = gen.Operand(beyond);
        const auto ra = ToReference(a), rb = ToReference(b);
        using namespace Reference;
        ASSERT_TRUE(Same(a + b, Plus(ra, rb))) << round;
        ASSERT_TRUE(Same(a - b, Minus(ra, rb))) << round;
        ASSERT_TRUE(Same(GetNegation(a), Reference::GetNegation(ra))) << round;
        // The scale factor may itself be an edge value such as NaN, an infinity or a signed zero.
        const T s = gen.Value();
        ASSERT_TRUE(Same(GetScaled(a, s), Reference::GetScaled(ra, s))) << round;
        ASSERT_TRUE(Same(ProjectTo(a, b), Reference::ProjectTo(ra, rb))) << round;
        ASSERT_TRUE(Same(GetReverse(a), SignedCopy(ra, [](std::uint32_t id) { return B::ReverseSign(id); })));
        ASSERT_TRUE(Same(GetConjugate(a), SignedCopy(ra, [](std::uint32_t id) { return B::ConjugateSign(id); })));
        // round % 5 cycles the projected grade through 0 to 4.
        ASSERT_TRUE(
            Same(GetGradeProjection(a, unsigned(round % 5)), Reference::GetGradeProjection(ra, unsigned(round % 5))));
        // got and want are reused for both duals. Each map replaces the earlier contents, so the
        // second pair also checks that the library discards the dual it stored before.
        MV got = gen.Result(beyond);
        auto want = ToReference(got);
        GetDual(got, a);
        MapToPseudoscalarComplement(want, ra, [](std::uint32_t id) { return B::DualSign(id); });
        ASSERT_TRUE(Same(got, want)) << round;
        GetLeftDual(got, a);
        MapToPseudoscalarComplement(want, ra, [](std::uint32_t id) { return B::LeftDualSign(id); });
        ASSERT_TRUE(Same(got, want)) << round;
        // A zero flag for every id gives the same id mapping with no sign change.
        MapToPseudoscalarComplement(want, ra, [](std::uint32_t) { return 0; });
        ASSERT_TRUE(Same(GetComplement(a), want)) << round;
    }
}

}  // namespace

// Each build gets its own seed and runs once with ids inside the algebra and once with ids beyond
// it.
TEST(BitIdentity, ProductKernelsOfEveryBuild) {
    for (bool beyond : {false, true}) {
        ExpectKernelsMatch<E4M0Real>(1, 400, beyond);
        ExpectKernelsMatch<E4M8Real>(2, 400, beyond);
        ExpectKernelsMatch<E3M0Real>(3, 400, beyond);
        ExpectKernelsMatch<E3M0Whole>(4, 400, beyond);
    }
}

TEST(BitIdentity, InvolutionsAndEntryWiseOperationsOfEveryBuild) {
    for (bool beyond : {false, true}) {
        ExpectEntryWiseMatch<E4M0Real>(5, 300, beyond);
        ExpectEntryWiseMatch<E4M8Real>(6, 300, beyond);
        ExpectEntryWiseMatch<E3M0Real>(7, 300, beyond);
        ExpectEntryWiseMatch<E3M0Whole>(8, 300, beyond);
    }
}

// Hand-made cases: exact cancellation to +0.0, a sum that reaches NaN through
// infinities, terms right at the tolerance, tiny terms with NaN and signed
// zeros, and a stale result entry of the same blade, each through the lane
// loop (full operands) and the scalar loop, for both involutions.
template <class MV>
void ExpectEdgeSumsMatch() {
    // Runs 5 hand-made coefficient maps against each other, 25 pairs, each with and without full
    // operands, then every kind, involution and flag setting.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::map<std::uint32_t, double>> operands = {
        {{1, 1.0}, {2, 1.0}},
        {{0, 1.0}, {3, 1.0}, {5, inf}, {6, -inf}},
        {{1, 1e-6}, {2, 1e-6}, {4, -1e-6}, {8, 1.000000000000001e-6}},
        {{0, -0.0}, {15, -0.0}, {7, std::nan("")}},
        {{0, -0.0}, {1, 1e-7}, {2, std::nan("")}, {3, 1e-7}, {8, -1e-7}},
    };
    for (const auto& ca : operands)
        for (const auto& cb : operands)
            for (bool full : {false, true}) {
                MV a, b, r;
                // With full, a starts with 1.0 at all 16 ids and then ca overwrites its own ids.
                // The 16 ids fit only the four-dimensional builds, which are the only ones this
                // runs on.
                for (std::uint32_t k = 0; full && k < 16; ++k) a.coefficients[k] = 1.0;
                for (const auto& [id, c] : ca) a.coefficients[id] = c;
                for (const auto& [id, c] : cb) b.coefficients[id] = c;
                // insert does not overwrite, so b keeps cb's values and -1.0 fills only the ids cb
                // left empty.
                for (std::uint32_t k = 0; full && k < 16; ++k) b.coefficients.insert({k, -1.0});
                // A stale entry at id 3 that the product kernels must zero and then accumulate
                // into.
                r.coefficients[3] = 5.0;
                for (Kind kind : {Kind::GP, Kind::IP, Kind::OP})
                    for (Inv inv : {Inv::Rev, Inv::Conj})
                        for (int flags = 0; flags < 4; ++flags) {
                            MV got = r;
                            auto want = ToReference(r);
                            Library(kind, inv, got, a, flags & 1, b, flags & 2);
                            ReferenceKernel(kind, inv, want, ToReference(a), flags & 1, ToReference(b), flags & 2);
                            ASSERT_TRUE(Same(got, want)) << int(kind) << int(inv) << flags;
                        }
            }
}

// Only the four-dimensional builds, matching the 16 ids that ExpectEdgeSumsMatch fills.
TEST(BitIdentity, EdgeSums) {
    ExpectEdgeSumsMatch<E4M0Real>();
    ExpectEdgeSumsMatch<E4M8Real>();
}

// Elimination and back substitution on square and tall systems whose entries
// include zeros of both signs, NaN and infinities: the same status, the same
// permutation and the same bits in both matrices.
TEST(BitIdentity, SolverSteps) {
    std::mt19937_64 g(9);
    const std::vector<double> edges = EdgeValues<double>();
    for (int round = 0; round < 400; ++round) {
        // cols ranges from 1 to 17 and n from 1 to 3. Every third round adds up to two extra rows,
        // giving a tall system.
        const std::uint64_t cols = 1 + g() % 17, rows = cols + (round % 3 == 0 ? g() % 3 : 0), n = 1 + g() % 3;
        CMatrix<double> A, Y;
        A.SetSize(rows, cols);
        Y.SetSize(rows, n);
        // In one round of four, about one entry in nine comes from the edge values. In the next,
        // about half the entries are zeros of either sign. The other rounds are uniform in [-2,
        // 2).
        const bool edgy = round % 4 == 0, sparse = round % 4 == 1;
        for (double& x : A.data)
            x = edgy && g() % 9 == 0 ? edges[g() % edges.size()]
                : sparse && g() % 2  ? (g() % 2 ? 0.0 : -0.0)
                                     : std::uniform_real_distribution<double>(-2, 2)(g);
        for (double& x : Y.data) x = std::uniform_real_distribution<double>(-2, 2)(g);
        // The reference works on copies, so both sides start from the same bits.
        CMatrix<double> A2 = A, Y2 = Y;
        CRowPermutation perm, perm2;
        const auto status = GaussElimination(perm, A, Y);
        ASSERT_EQ(status, Reference::GaussElimination(perm2, A2, Y2)) << round;
        ASSERT_EQ(perm, perm2) << round;
        auto bits = [](const CMatrix<double>& M) {
            std::vector<std::uint64_t> out;
            for (double x : M.data) out.push_back(BitsOf(x));
            return out;
        };
        ASSERT_EQ(bits(A), bits(A2)) << round;
        ASSERT_EQ(bits(Y), bits(Y2)) << round;
        // Back substitution needs a complete elimination, so it runs only after Ok, and both
        // permutations are already known to be equal.
        if (status != ESolveStatus::Ok) continue;
        ASSERT_EQ(TriangularBackSub(perm, A, Y), Reference::TriangularBackSub(perm2, A2, Y2)) << round;
        ASSERT_EQ(bits(Y), bits(Y2)) << round;
    }
}

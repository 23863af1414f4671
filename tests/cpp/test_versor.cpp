// Versor factorization of random versors in the double builds: where the plain
// passes finish with a scale of their own, the result is theirs bit for bit;
// where rounding makes them fail, it is that of the plain passes on V / |V|
// (the scale multiplied by |V|), whose factors rebuild the versor where they
// find a scale; where they leave the scale replaced by 1 although the versor
// is not zero, it is that second run's where it finds a scale of its own, else
// the first one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ga/builds.h"
#include "ga/factorize.h"
#include "ga/involutions.h"
#include "ga/products.h"
#include "ga/versor.h"
#include "reference_kernels.h"

using namespace Vek::GA;
using namespace Vek::GA::Builds;

namespace {

template <class MV>
using Factorization = std::pair<MV, std::vector<MV>>;

// The plain passes, run once; nothing when they fail.
template <class MV>
struct Plain {
    Factorization<MV> result;
    bool scaleReplaced;  // the scalar part was absent or counted as zero
};

template <class MV>
std::optional<Plain<MV>> PlainPasses(const MV& v) {
    using B = typename MV::Blade;
    try {
        MV r(v);
        std::vector<MV> factors;
        for (;;) {
            unsigned top = 0;
            for (const auto& [id, c] : r.coefficients)
                if (id != 0 && !r.IsZero(c) && B::Grade(id) > top) top = B::Grade(id);
            if (top == 0) break;
            if (factors.size() == 64) return std::nullopt;
            const std::vector<MV> f = FactorizeBlade(GetGradeProjection(r, top));
            const MV* h = &f.front();
            for (const MV& x : f)
                if (!x.IsZero(ScalarProduct(x, x))) {
                    h = &x;
                    break;
                }
            factors.push_back(*h / h->Magnitude());
            MV next;
            GeometricProduct(next, r, factors.back());
            r = std::move(next);
        }
        MV scale = GetGradeProjection(r, 0);
        auto it = scale.coefficients.find(0);
        const bool replaced = it == scale.coefficients.end() || scale.IsZero(it->second);
        if (replaced) scale.coefficients = {{0u, 1.0}};
        return Plain<MV>{{std::move(scale), std::move(factors)}, replaced};
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// A product of 1 to maxVectors vectors of random direction, each of a length
// 10^d with d uniform in [lowDecade, highDecade] (log-uniform, so that both
// the short and the long ones are common).
template <class MV>
MV RandomVersor(std::mt19937_64& g, unsigned maxVectors, double lowDecade, double highDecade) {
    using B = typename MV::Blade;
    std::uniform_real_distribution<double> coordinate(-1, 1), decades(lowDecade, highDecade);
    MV v;
    v.coefficients.emplace(0u, 1.0);
    const unsigned k = 1 + g() % maxVectors;
    for (unsigned n = 0; n < k; ++n) {
        double x[B::VectorSpaceDim], norm = 0;
        for (double& c : x) {
            c = coordinate(g);
            norm += c * c;
        }
        const double length = std::pow(10.0, decades(g)) / std::sqrt(norm);
        MV w;
        for (unsigned i = 0; i < B::VectorSpaceDim; ++i) w.coefficients.emplace(1u << i, x[i] * length);
        MV next;
        GeometricProduct(next, v, w);
        v = std::move(next);
    }
    return v;
}

// A null vector (e_0, e_1, e_2 random, e_3 of the same length) times 1 to 3
// random vectors, scaled so that its largest coefficient is 10^d with d
// uniform in [-10, 20].
E4M8Real RandomNullVersor(std::mt19937_64& g) {
    std::uniform_real_distribution<double> coordinate(-1, 1), decades(-10, 20);
    E4M8Real n;
    double square = 0;
    for (std::uint32_t id : {1u, 2u, 4u}) {
        const double c = coordinate(g);
        n.coefficients.emplace(id, c);
        square += c * c;
    }
    n.coefficients.emplace(8u, std::sqrt(square));
    E4M8Real v;
    GeometricProduct(v, n, RandomVersor<E4M8Real>(g, 3, 0, 0));
    double largest = 0;
    for (const auto& [id, c] : v.coefficients) largest = std::max(largest, std::fabs(c));
    const double to = std::pow(10.0, decades(g)) / largest;
    for (auto& [id, c] : v.coefficients) c *= to;
    return v;
}

// Largest |V h_1 ... h_n - scale| relative to |V|, the products taken with no
// tolerance so that small terms count.
template <class MV>
double RebuildError(const MV& v, const Factorization<MV>& f) {
    MV r(v);
    r.precision = 0;
    for (const MV& h : f.second) {
        MV next;
        next.precision = 0;
        GeometricProduct(next, r, h);
        r = std::move(next);
    }
    double worst = 0;
    for (const auto& [id, c] : (r - f.first).coefficients) worst = std::max(worst, std::fabs(c));
    return worst / v.Magnitude();
}

// The plain passes run once more on V / |V|, the scale multiplied back by |V|
// where they find one of their own; nothing where no second run is made (|V|
// is zero, infinite, NaN or 1) or where it fails.
template <class MV>
std::optional<Plain<MV>> SecondRun(const MV& v) {
    const double mu = v.Magnitude();
    if (!std::isfinite(mu) || !(mu > 0) || mu == 1) return std::nullopt;
    auto second = PlainPasses(v / mu);
    if (second && !second->scaleReplaced) second->result.first.coefficients.at(0) *= mu;
    return second;
}

// Checks FactorizeVersor(v) against the plain passes, run once or twice, and
// counts the versors that take each way.
struct Outcome {
    int retriedAfterFailure = 0;
    // Scale replaced, V not zero, and the run on V / |V| finishes with a scale
    // of its own, or with the scale replaced too.
    int secondRunTaken = 0;
    int secondRunIgnored = 0;
    int refused = 0;
};

template <class MV>
::testing::AssertionResult MatchesPlainRuns(const MV& v, Outcome& outcome) {
    const auto plain = PlainPasses(v);
    const auto second = plain && !plain->scaleReplaced ? std::nullopt : SecondRun(v);
    Factorization<MV> got;
    try {
        got = FactorizeVersor(v);
    } catch (const std::runtime_error&) {
        // Only when no run finishes.
        ++outcome.refused;
        if (plain || second) return ::testing::AssertionFailure() << "refused where a run finishes";
        return ::testing::AssertionSuccess();
    }
    auto same = [&](const Factorization<MV>& want) {
        if (!Reference::Same(got.first, Reference::ToReference(want.first))) return false;
        if (got.second.size() != want.second.size()) return false;
        for (std::size_t i = 0; i < got.second.size(); ++i)
            if (!Reference::Same(got.second[i], Reference::ToReference(want.second[i]))) return false;
        return true;
    };
    auto rebuilds = [&] { return got.first.coefficients.size() == 1 && RebuildError(v, got) <= 1e-9; };
    if (!plain) {
        // Taken even with its scale replaced, which cannot rebuild a null
        // versor.
        ++outcome.retriedAfterFailure;
        if (!second || !same(second->result)) return ::testing::AssertionFailure() << "failed, but not the second run";
        if (!second->scaleReplaced && !rebuilds())
            return ::testing::AssertionFailure() << "retry after a failure does not rebuild V";
    } else if (!plain->scaleReplaced) {
        if (!same(plain->result))
            return ::testing::AssertionFailure() << "a scale of its own, but not the plain result";
    } else {
        // The first result stands unless the second run finds a scale.
        const bool retried = second && !IsZeroMultivector(v);
        const bool taken = retried && !second->scaleReplaced;
        if (taken)
            ++outcome.secondRunTaken;
        else if (retried)
            ++outcome.secondRunIgnored;
        if (!same(taken ? second->result : plain->result))
            return ::testing::AssertionFailure()
                   << (taken ? "replaced scale: not the second run" : "replaced scale: not the first result");
    }
    return ::testing::AssertionSuccess();
}

template <class MV>
class RandomVersors : public ::testing::Test {};

using DoubleBuilds = ::testing::Types<E4M0Real, E4M8Real, E3M0Real>;
TYPED_TEST_SUITE(RandomVersors, DoubleBuilds);

}  // namespace

TYPED_TEST(RandomVersors, UnchangedWherePlainPassesFinishAndRebuiltWhereTheyFail) {
    using MV = TypeParam;
    std::mt19937_64 g(1108);
    Outcome outcome;
    for (int trial = 0; trial < 3000; ++trial)
        ASSERT_TRUE(MatchesPlainRuns(RandomVersor<MV>(g, MV::Blade::VectorSpaceDim, 0, 3), outcome)) << trial;
    // Lengths up to 1000 leave rounding above the absolute tolerance: often in
    // four dimensions, a few times in three.
    EXPECT_GT(outcome.retriedAfterFailure, 0);
    EXPECT_EQ(outcome.refused, 0);
    this->RecordProperty("retried", outcome.retriedAfterFailure);
}

// Very long single vectors leave non-scalar rounding that can hide the scale
// (signature mask 8); products of short vectors can lose it below the
// tolerance, and some of these are refused by both runs.
TYPED_TEST(RandomVersors, ReplacedScaleRetried) {
    using MV = TypeParam;
    std::mt19937_64 g(1109);
    Outcome outcome;
    for (int trial = 0; trial < 3000; ++trial) {
        const MV v =
            trial % 2 ? RandomVersor<MV>(g, 1, 9, 150) : RandomVersor<MV>(g, MV::Blade::VectorSpaceDim, -7, -5);
        ASSERT_TRUE(MatchesPlainRuns(v, outcome)) << trial;
    }
    EXPECT_GT(outcome.secondRunTaken, 0);
    this->RecordProperty("second run taken", outcome.secondRunTaken);
    this->RecordProperty("refused", outcome.refused);
}

// A null versor's scale is only rounding: the passes leave it replaced, and so
// does the run on V / |V|, after which the first result stands.
TEST(NullVersors, ReplacedScaleKeepsTheFirstResult) {
    std::mt19937_64 g(1110);
    Outcome outcome;
    for (int trial = 0; trial < 1500; ++trial) ASSERT_TRUE(MatchesPlainRuns(RandomNullVersor(g), outcome)) << trial;
    EXPECT_GT(outcome.secondRunIgnored, 0);
    RecordProperty("second run taken", outcome.secondRunTaken);
    RecordProperty("second run ignored", outcome.secondRunIgnored);
    RecordProperty("retried", outcome.retriedAfterFailure);
    RecordProperty("refused", outcome.refused);
}

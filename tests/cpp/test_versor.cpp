// Versor factorization of random versors in the double builds: where the plain
// passes finish, the result is theirs bit for bit; where rounding of large
// coefficients makes them fail, the factors still rebuild the versor.

#include <gtest/gtest.h>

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

// The passes as they ran before a failed factorization was retried on the
// versor scaled to unit magnitude; nothing when they fail.
template <class MV>
std::optional<Factorization<MV>> PlainPasses(const MV& v) {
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
        if (it == scale.coefficients.end() || scale.IsZero(it->second)) scale.coefficients = {{0u, 1.0}};
        return std::make_pair(std::move(scale), std::move(factors));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// A product of 1 to Dim vectors of random direction, each of length 1 to
// 1000 (log-uniform, so that both the short and the long ones are common).
template <class MV>
MV RandomVersor(std::mt19937_64& g) {
    using B = typename MV::Blade;
    std::uniform_real_distribution<double> coordinate(-1, 1), decades(0, 3);
    MV v;
    v.coefficients.emplace(0u, 1.0);
    const unsigned k = 1 + g() % B::VectorSpaceDim;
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

// Largest |V h_1 ... h_n - scale| relative to |V|.
template <class MV>
double RebuildError(const MV& v, const Factorization<MV>& f) {
    MV r(v);
    for (const MV& h : f.second) {
        MV next;
        GeometricProduct(next, r, h);
        r = std::move(next);
    }
    double worst = 0;
    for (const auto& [id, c] : (r - f.first).coefficients) worst = std::max(worst, std::fabs(c));
    return worst / v.Magnitude();
}

template <class MV>
class RandomVersors : public ::testing::Test {};

using DoubleBuilds = ::testing::Types<E4M0Real, E4M8Real, E3M0Real>;
TYPED_TEST_SUITE(RandomVersors, DoubleBuilds);

}  // namespace

TYPED_TEST(RandomVersors, UnchangedWherePlainPassesFinishAndRebuiltWhereTheyFail) {
    using MV = TypeParam;
    std::mt19937_64 g(1108);
    int retried = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const MV v = RandomVersor<MV>(g);
        const Factorization<MV> got = FactorizeVersor(v);
        if (const auto plain = PlainPasses(v)) {
            ASSERT_TRUE(Reference::Same(got.first, Reference::ToReference(plain->first))) << trial;
            ASSERT_EQ(got.second.size(), plain->second.size()) << trial;
            for (std::size_t i = 0; i < got.second.size(); ++i)
                ASSERT_TRUE(Reference::Same(got.second[i], Reference::ToReference(plain->second[i])))
                    << trial << " factor " << i;
        } else {
            ++retried;
            ASSERT_EQ(got.first.coefficients.size(), 1u) << trial;
            ASSERT_LE(RebuildError(v, got), 1e-9) << trial;
        }
    }
    // Lengths up to 1000 leave rounding above the absolute tolerance: often in
    // four dimensions, a few times in three.
    EXPECT_GT(retried, 0);
    this->RecordProperty("retried", retried);
}

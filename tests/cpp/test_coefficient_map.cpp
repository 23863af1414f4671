// The flat coefficient map against std::map: random sequences of the
// ordered-map operations the algorithms use, with ids inside and far beyond
// the inline capacity, must leave both with the same entries in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "ga/coefficient_map.h"

using namespace Vek::GA;

namespace {

using Flat = CFlatCoefficientMap<double, 8>;
using Node = std::map<std::uint32_t, double>;

std::vector<std::pair<std::uint32_t, double>> Entries(const Flat& m) {
    std::vector<std::pair<std::uint32_t, double>> out;
    for (const auto& [id, c] : m) out.emplace_back(id, c);
    return out;
}

std::vector<std::pair<std::uint32_t, double>> Entries(const Node& m) { return {m.begin(), m.end()}; }

}  // namespace

TEST(CoefficientMap, BehavesLikeAnOrderedMap) {
    std::mt19937 g(11);
    for (int round = 0; round < 300; ++round) {
        Flat flat;
        Node node;
        // Small id ranges collide often; a wide one spills past the inline capacity.
        const std::uint32_t range = round % 3 == 0 ? 6 : round % 3 == 1 ? 40 : UINT32_MAX;
        for (int step = 0; step < 60; ++step) {
            const std::uint32_t id = std::uint32_t(g() % (std::uint64_t(range) + 1));
            const double c = double(g() % 100) - 50;
            switch (g() % 9) {
                case 0: {
                    auto [fi, fIns] = flat.insert({id, c});
                    auto [ni, nIns] = node.insert({id, c});
                    ASSERT_EQ(fIns, nIns);
                    ASSERT_EQ(fi->first, ni->first);
                    ASSERT_EQ(fi->second, ni->second);
                    break;
                }
                case 1: ASSERT_EQ(flat.emplace(id, c).second, node.emplace(id, c).second); break;
                case 2: {
                    // A hint anywhere: right, wrong or at the end.
                    const std::size_t at = flat.empty() ? 0 : g() % (flat.size() + 1);
                    auto fi = flat.insert(flat.begin() + at, {id, c});
                    auto ni = node.insert(node.end(), {id, c});
                    ASSERT_EQ(fi->first, ni->first);
                    break;
                }
                case 3:
                    flat[id] += c;
                    node[id] += c;
                    break;
                case 4: ASSERT_EQ(flat.erase(id), node.erase(id)); break;
                case 5:
                    if (!flat.empty()) {
                        const std::size_t at = g() % flat.size();
                        auto next = flat.erase(flat.begin() + at);
                        auto ni = node.erase(std::next(node.begin(), long(at)));
                        ASSERT_EQ(next == flat.end(), ni == node.end());
                        if (ni != node.end()) {
                            ASSERT_EQ(next->first, ni->first);
                        }
                    }
                    break;
                case 6: {
                    auto fi = flat.find(id);
                    auto ni = node.find(id);
                    ASSERT_EQ(fi == flat.end(), ni == node.end());
                    ASSERT_EQ(flat.contains(id), node.contains(id));
                    ASSERT_EQ(flat.count(id), node.count(id));
                    break;
                }
                case 7: {
                    // Copies and moves keep the entries and leave the source usable.
                    Flat copy(flat);
                    Flat moved(std::move(copy));
                    ASSERT_EQ(Entries(moved), Entries(node));
                    copy = moved;
                    flat = std::move(copy);
                    copy.insert({id, c});
                    ASSERT_EQ(copy.size(), 1u);
                    break;
                }
                case 8:
                    ASSERT_EQ(erase_if(flat, [](const auto& e) { return e.second < -40; }),
                              std::erase_if(node, [](const auto& e) { return e.second < -40; }));
                    break;
            }
            ASSERT_EQ(Entries(flat), Entries(node)) << "round " << round << " step " << step;
            ASSERT_EQ(flat.size(), node.size());
            if (!node.empty()) {
                ASSERT_EQ(flat.rbegin()->first, node.rbegin()->first);
            }
        }
        flat.clear();
        ASSERT_TRUE(flat.empty());
    }
}

TEST(CoefficientMap, InitialisersAndPairs) {
    // Duplicate ids keep the first, as a map does; entries convert to pairs.
    const Flat m{{3u, 1.0}, {1u, 2.0}, {3u, 9.0}};
    EXPECT_EQ(Entries(m), (std::vector<std::pair<std::uint32_t, double>>{{1, 2.0}, {3, 1.0}}));
    const Node asMap(m.begin(), m.end());
    EXPECT_EQ(asMap, (Node{{1, 2.0}, {3, 1.0}}));
    EXPECT_EQ(m, (Flat{{1u, 2.0}, {3u, 1.0}}));
    EXPECT_EQ(m.at(3), 1.0);
    EXPECT_THROW((void)m.at(2), std::out_of_range);
    // Unsigned ids of up to 32 bits convert, values of any scalar type.
    Flat narrow{{std::uint8_t(7), 1.0}, {std::uint16_t(6), 2}, {4u, 3.0f}};
    narrow.insert(std::pair<std::uint32_t, int>(5, 4));
    EXPECT_EQ(Entries(narrow), (std::vector<std::pair<std::uint32_t, double>>{{4, 3.0}, {5, 4.0}, {6, 2.0}, {7, 1.0}}));
    // A signed or wider id does not compile: -1 would become 4294967295, 2^32 + 2 would become 2.
    using Entry = Flat::value_type;
    static_assert(!std::is_constructible_v<Entry, int, double>);
    static_assert(!std::is_constructible_v<Entry, std::uint64_t, double>);
    static_assert(!std::is_constructible_v<Entry, std::pair<long, double>>);
    static_assert(!std::is_constructible_v<Entry, bool, double>);
    // A literal 0 names the scalar blade, as with a map.
    Flat withScalar{{0u, 5.0}, {2u, 1.0}};
    EXPECT_EQ(withScalar.erase(0), 1u);
    EXPECT_EQ(Entries(withScalar), (std::vector<std::pair<std::uint32_t, double>>{{2, 1.0}}));
}

TEST(CoefficientMap, InsertOrAssignTakesAValueFromTheSameMap) {
    // The block is full, so the insertion moves the entries to a new one and
    // frees the old one, where the value came from.
    Flat m;
    for (std::uint32_t id = 0; id < 16; ++id) m.emplace(id, double(id) + 0.5);
    m.insert_or_assign(100, m.at(3));
    EXPECT_EQ(m.at(100), 3.5);
    EXPECT_EQ(m.size(), 17u);
    m.insert_or_assign(3, m.at(100) + 1);
    EXPECT_EQ(m.at(3), 4.5);
}

#pragma once
// Bit counting without the POPCNT instruction, which the baseline x86-64
// target lacks (the builtin would call a library routine).

#include <cstdint>

namespace Vek::GA {

constexpr unsigned PopCount(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return unsigned((x * 0x01010101u) >> 24);
}

}  // namespace Vek::GA

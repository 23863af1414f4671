#pragma once
// The four builds of the Python modules: dimension, signature and scalar type
// of each. The modules and the C++ tests take their multivector types here.

#include <cstdint>

#include "ga/blade.h"
#include "ga/multivector.h"

namespace Vek::GA::Builds {

using E4M0Real = CDynamicMultivector<double, CBlade<4, 0>>;
// e_3 squares to -1.
using E4M8Real = CDynamicMultivector<double, CBlade<4, 8>>;
using E3M0Real = CDynamicMultivector<double, CBlade<3, 0>>;
// 64-bit integer coefficients that wrap; the module adds the modular functions.
using E3M0Whole = CDynamicMultivector<std::int64_t, CBlade<3, 0>>;

}  // namespace Vek::GA::Builds

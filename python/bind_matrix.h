#pragma once
// Python-facing operations on matrices, blade masks, product matrices,
// predictions and the general inverse.

#include "registry.h"

namespace mvext {

// ---- Conversion and blade masks ----

// ---- Product matrices, predictions, inverse ----

}  // namespace mvext

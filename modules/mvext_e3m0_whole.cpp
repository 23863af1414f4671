#include "module.h"

// 64-bit integer coefficients; the body adds the modular functions.
MVEXT_MODULE(mvext_e3m0_whole, 3, 0, long)

#include "module.h"

// The integer build: the rows marked Whole in registry.h (gp_mod, reduce,
// solve_mod, ...) are bound here only, and its inv takes a modulus.
MVEXT_MODULE(mvext_e3m0_whole, E3M0Whole)

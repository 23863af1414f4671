#include "module.h"

// e_3 squares to -1.
MVEXT_MODULE(mvext_e4m8_real, 4, 8, double)

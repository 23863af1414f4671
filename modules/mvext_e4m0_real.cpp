#include "module.h"

MVEXT_MODULE(mvext_e4m0_real, 4, 0, double)

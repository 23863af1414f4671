#include "module.h"

MVEXT_MODULE(mvext_e3m0_real, 3, 0, double)

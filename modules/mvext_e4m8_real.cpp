/*
 * Instantiates MVEXT_MODULE as mvext_e4m8_real over the E4M8Real build.
 */
#include "module.h"

MVEXT_MODULE(mvext_e4m8_real, E4M8Real)

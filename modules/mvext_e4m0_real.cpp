/*
 * Instantiates MVEXT_MODULE as mvext_e4m0_real over the E4M0Real build.
 */
#include "module.h"

MVEXT_MODULE(mvext_e4m0_real, E4M0Real)

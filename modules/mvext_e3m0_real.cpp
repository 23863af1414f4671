/*
 * Instantiates MVEXT_MODULE as mvext_e3m0_real over the E3M0Real build.
 */
#include "module.h"

MVEXT_MODULE(mvext_e3m0_real, E3M0Real)

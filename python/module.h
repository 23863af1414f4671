#pragma once
// Defines one extension module: its entry (version check, multi-phase
// initialisation, module cache, single interpreter) and its body.

#include <pybind11/pybind11.h>

#include "body.h"
#include "ga/blade.h"
#include "ga/multivector.h"

#define MVEXT_MODULE(name, dim, sig, scalar)                                                    \
    PYBIND11_MODULE(name, m, pybind11::multiple_interpreters::not_supported()) {                \
        mvext::InitModule<Vek::GA::CDynamicMultivector<scalar, Vek::GA::CBlade<dim, sig>>>(m); \
    }

#pragma once
// Defines one extension module: its entry (version check, multi-phase
// initialisation, module cache, single interpreter) and its body, for one of
// the builds named in ga/builds.h.

#include <pybind11/pybind11.h>

#include "body.h"
#include "ga/builds.h"

#define MVEXT_MODULE(name, build)                                                \
    PYBIND11_MODULE(name, m, pybind11::multiple_interpreters::not_supported()) { \
        mvext::InitModule<Vek::GA::Builds::build>(m);                            \
    }

/*
 * InitModule is run once per module by MVEXT_MODULE, with the build's multivector type as MV.
 */
#pragma once
// The module body: constants, the class DynMV, then the function table.

#include <pybind11/pybind11.h>

#include "bind_algebra.h"
#include "bind_matrix.h"
#include "bind_modular.h"
#include "bind_multivector.h"
#include "registry.h"

namespace mvext {

template <class MV>
void InitModule(py::module_& m) {
    using Blade = typename MV::Blade;
    m.attr("VECTOR_SPACE_DIM") = py::int_(std::uint32_t(Blade::VectorSpaceDim));
    m.attr("ALGEBRA_DIM") = py::int_(std::uint32_t(Blade::AlgebraDim));
    m.attr("SIGNATURE") = py::int_(std::uint32_t(Blade::Signature));
    m.attr("PSEUDOSCALAR_ID") = py::int_(std::uint32_t(Blade::PseudoscalarId));
    // Registering the class also caches its type record, which the DynMV caster reads to convert
    // the arguments and results of the functions registered next.
    RegisterDynMV<MV>(m);
    RegisterFunctions<MV>(m);
}

}  // namespace mvext

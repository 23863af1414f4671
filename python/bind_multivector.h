#pragma once
// The Python class DynMV: one multivector per instance.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <map>
#include <memory>

#include "convert.h"

namespace mvext {

template <class MV>
void RegisterDynMV(py::module_& m) {
    using T = typename MV::Scalar;
    // No docstrings, no dynamic attributes, registered in the shared binding state.
    py::class_<MV, std::unique_ptr<MV>> cls(m, "DynMV");
    DynMVTypeRecord<MV>() = py::detail::get_type_info(typeid(MV));
    cls.def(py::init<>())
        .def(
            "set", [](MV& self, std::uint32_t blade_id, T value) { self.coefficients[blade_id] = value; },
            py::arg("blade_id"), py::arg("value"))
        .def(
            "get", [](const MV& self, std::uint32_t blade_id) { return self.ValueOr0(blade_id); }, py::arg("blade_id"))
        // A typed map gives the signature dict[int, float] (dict[int, int] in the
        // integer build); the dict gets its keys in ascending id.
        .def("to_dict",
             [](const MV& self) {
                 return std::map<std::uint32_t, T>(self.coefficients.begin(), self.coefficients.end());
             })
        .def(
            "from_dict",
            // The mapping is fully converted before the multivector is touched.
            [](MV& self, const CoefficientMapping<T>& coeffs) {
                self.coefficients.clear();
                for (const auto& [id, c] : coeffs.entries) self.coefficients.emplace(id, c);
            },
            py::arg("coeffs"))
        .def("blade_count", [](const MV& self) { return std::uint32_t(self.coefficients.size()); })
        .def("reset", [](MV& self) { self.coefficients.clear(); })
        .def("prune", [](MV& self) { self.Prune(); });
}

}  // namespace mvext

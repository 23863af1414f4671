#pragma once
// Python-facing operations of the integer build that take a modulus: modular
// products, reduction, the inverse modulo m and the modular solver.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "ga/matrix/blade_mask.h"
#include "ga/modular/equation.h"
#include "ga/modular/inverse.h"
#include "ga/modular/product.h"
#include "ga/modular/reduce.h"
#include "ga/products.h"
#include "registry.h"

namespace mvext {

// A modulus arrives as an unsigned 32-bit value; 0 would divide by zero.
inline std::int64_t Modulus(std::uint32_t value, const char* name) {
    if (value == 0) throw py::value_error(std::string(name) + " must be at least 1, got 0");
    return std::int64_t(value);
}

template <class MV>
MV PyGpMod(const MV& a, const MV& b, std::uint32_t mod) {
    const std::int64_t m = Modulus(mod, "mod");
    RequireValidIds(a, b);
    MV r;
    ga::GeometricProductMod(r, a, b, m, m);
    return Pruned(std::move(r));
}

// The plain kernels: the modulus is checked and left to the caller to apply.
template <class MV, void (*Kernel)(MV&, const MV&, const MV&)>
MV PyPlainMod(const MV& a, const MV& b, std::uint32_t mod) {
    Modulus(mod, "mod");
    RequireValidIds(a, b);
    MV r;
    Kernel(r, a, b);
    return Pruned(std::move(r));
}

// Entry-wise: stored ids beyond the algebra are ordinary entries here.
template <class MV>
MV PyReduce(const MV& a, std::uint32_t mod) {
    return Pruned(ga::ReduceCoefficients(a, Modulus(mod, "mod")));
}

template <class MV>
MV PyInverseMod(const MV& a, std::uint32_t mod) {
    const std::int64_t m = Modulus(mod, "mod");
    RequireValidIds(a);
    MV r;
    if (ga::Inverse(r, a, m) != ga::EInverseStatus::Ok)
        throw std::runtime_error("Multivector is not invertible modulo " + std::to_string(mod));
    return Pruned(std::move(r));
}

template <class MV>
MV PySolveMod(const MV& wA, const MV& wY, const std::vector<std::uint32_t>& col_ids,
              const std::vector<std::uint32_t>& row_ids, std::uint32_t modulus) {
    using Mask = ga::CBladeMask<typename MV::Blade>;
    const std::int64_t m = Modulus(modulus, "modulus");
    RequireValidIds(wA, wY);
    RequireValidIdList<MV>(col_ids);
    RequireValidIdList<MV>(row_ids);
    MV x;
    switch (ga::SolveMod(x, wA, wY, Mask::FromIds(col_ids), Mask::FromIds(row_ids), m)) {
        case ga::ESolveModStatus::Ok: break;
        case ga::ESolveModStatus::NoUniqueSolution:
            throw std::runtime_error("solve_mod: system has no unique solution");
        case ga::ESolveModStatus::BackSubstitutionFailed:
            throw std::runtime_error("solve_mod: back-substitution failed");
    }
    return Pruned(std::move(x));
}

// Rows of the integer build only; the table registers them nowhere else.

MVEXT_DEF(gp_mod, &PyGpMod<MV>, py::arg("a"), py::arg("b"), py::arg("mod"), "Geometric product modulo mod")
MVEXT_DEF(op_mod, &PyPlainMod<MV, &ga::OuterProduct>, py::arg("a"), py::arg("b"), py::arg("mod"),
          "Outer product (mod applied post-hoc via Python)")
MVEXT_DEF(ip_mod, &PyPlainMod<MV, &ga::InnerProduct>, py::arg("a"), py::arg("b"), py::arg("mod"),
          "Inner product (mod applied post-hoc via Python)")
MVEXT_DEF(reduce, &PyReduce<MV>, py::arg("a"), py::arg("mod"),
          "Apply half-space modular reduction: map all coefficients into [-mod/2, mod/2].")
MVEXT_DEF(solve_mod, &PySolveMod<MV>, py::arg("wA"), py::arg("wY"), py::arg("col_ids"), py::arg("row_ids"),
          py::arg("modulus"), "Solve A*X = Y modulo modulus using Gaussian elimination.")

// The integer build's inv takes a modulus; the double builds' one is in bind_matrix.h.
template <class MV>
    requires(kIntegerBuild<MV>)
struct Def<MV, Fn::inv> {
    static constexpr bool kBuilt = true;
    static void Register(py::module_& m) {
        m.def("inv", &PyInverseMod<MV>, py::arg("a"), py::arg("mod"), "Multiplicative inverse modulo mod");
    }
};

}  // namespace mvext

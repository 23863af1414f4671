#pragma once
// Argument checks shared by the Python-facing operations.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ga/multivector.h"

namespace pybind11::detail {

// DynMV.__new__ without __init__ leaves an instance with no multivector, and
// pybind11 would hand raw storage to the operation. Refuse such an instance
// wherever a multivector argument (or self) is loaded.
template <class T, class B>
class type_caster<Vek::GA::CDynamicMultivector<T, B>>
    : public type_caster_base<Vek::GA::CDynamicMultivector<T, B>> {
public:
    bool load(handle src, bool convert) {
        if (src && this->typeinfo && PyObject_TypeCheck(src.ptr(), this->typeinfo->type) &&
            !reinterpret_cast<instance*>(src.ptr())->get_value_and_holder().holder_constructed())
            throw value_error("DynMV object is not initialised: DynMV.__init__() was not called");
        return type_caster_base<Vek::GA::CDynamicMultivector<T, B>>::load(src, convert);
    }
};

}  // namespace pybind11::detail

namespace mvext {

namespace py = pybind11;

template <class MV>
[[noreturn]] void RaiseInvalidId(std::uint32_t id) {
    throw py::value_error("blade id " + std::to_string(id) + " is outside the valid range 0.." +
                          std::to_string(MV::Blade::AlgebraDim - 1));
}

// The blade rules are defined for ids below ALGEBRA_DIM only; `set` and
// `from_dict` store any id, so operations that apply the rules check first.
// The map is ordered, so its last id is its largest.
template <class MV>
void RequireValidIds(const MV& a) {
    if (!a.coefficients.empty()) {
        const std::uint32_t last = a.coefficients.rbegin()->first;
        if (!MV::Blade::IsValid(last)) RaiseInvalidId<MV>(last);
    }
}

template <class MV, class... More>
void RequireValidIds(const MV& a, const More&... more) {
    RequireValidIds(a);
    (RequireValidIds(more), ...);
}

template <class MV>
void RequireValidIdList(const std::vector<std::uint32_t>& ids) {
    for (std::uint32_t id : ids)
        if (!MV::Blade::IsValid(id)) RaiseInvalidId<MV>(id);
}

// Multivector results reach Python pruned with their own precision.
template <class MV>
MV Pruned(MV r) {
    r.Prune();
    return r;
}

}  // namespace mvext

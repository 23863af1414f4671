#pragma once
// The Python boundary shared by every binding source: the DynMV caster, the
// list and mapping arguments, the blade id checks and the pruning of results.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ga/errors.h"
#include "ga/multivector.h"
#include "names.h"

namespace mvext {

// The registered type record of a build's DynMV, set once when the class is
// registered, so converting an argument or a result needs no lookup by C++
// type name. Each build has its own multivector type and so its own record.
template <class MV>
pybind11::detail::type_info*& DynMVTypeRecord() {
    static pybind11::detail::type_info* record = nullptr;
    return record;
}

}  // namespace mvext

namespace pybind11::detail {

// The caster below makes instances through pybind11 internals, checked against
// this release only.
static_assert(PYBIND11_VERSION_MAJOR == 3 && PYBIND11_VERSION_MINOR == 0 && PYBIND11_VERSION_PATCH == 4,
              "DynMV's caster uses pybind11 3.0.4 internals: before moving to another release, re-check "
              "make_new_instance (instance creation), register_instance (registration), the unique_ptr holder "
              "placed by hand, and value_and_holder's layout and flags, then change this check and the pins "
              "(CMakeLists.txt, pyproject.toml, scripts/requirements.txt, scripts/constraints.txt)");

// Loads DynMV arguments (and self) and makes DynMV results through the cached
// type record. An instance of the class itself is read straight from its
// value slot; anything else (a Python subclass, another module's DynMV, None)
// goes through the generic caster.
//
// DynMV.__new__ without __init__ leaves an instance with no multivector, and
// the generic caster would hand raw storage to the operation. Such an
// instance is refused wherever a multivector argument (or self) is loaded.
template <class T, class B>
class type_caster<Vek::GA::CDynamicMultivector<T, B>> {
    using MV = Vek::GA::CDynamicMultivector<T, B>;

public:
    static constexpr auto name = const_name<MV>();

    template <typename U>
    using cast_op_type = detail::cast_op_type<U>;

    // The multivector an object holds, or nullptr when it holds none of this
    // build; throws for an uninitialised instance.
    static MV* Peek(handle src) {
        const type_info* record = mvext::DynMVTypeRecord<MV>();
        if (!record || !src || !PyObject_TypeCheck(src.ptr(), record->type)) return nullptr;
        auto* inst = reinterpret_cast<instance*>(src.ptr());
        const value_and_holder vh = Py_TYPE(src.ptr()) == record->type ? value_and_holder(inst, record, 0, 0)
                                                                       : inst->get_value_and_holder(record);
        if (!vh.holder_constructed())
            throw value_error("DynMV object is not initialised: DynMV.__init__() was not called");
        return vh.template value_ptr<MV>();
    }

    bool load(handle src, bool convert) {
        if ((value = Peek(src))) return true;
        type_caster_base<MV> generic;
        if (!generic.load(src, convert)) return false;
        value = static_cast<MV*>(generic);
        return true;
    }

    // A result becomes a new DynMV owning a moved copy: what the generic cast
    // and the class's init_instance do for an owned value, without their
    // lookups. The new instance has the class's own (simple) layout, and the
    // holder is the class's std::unique_ptr.
    static handle cast(MV&& src, return_value_policy, handle parent) {
        const type_info* record = mvext::DynMVTypeRecord<MV>();
        if (!record) return type_caster_base<MV>::cast(std::move(src), return_value_policy::move, parent);
        auto inst = reinterpret_steal<object>(make_new_instance(record->type));
        auto* wrapper = reinterpret_cast<instance*>(inst.ptr());
        value_and_holder vh(wrapper, record, 0, 0);
        MV* value = new MV(std::move(src));
        vh.value_ptr() = value;
        wrapper->owned = true;
        register_instance(wrapper, value, record);
        vh.set_instance_registered();
        new (std::addressof(vh.holder<std::unique_ptr<MV>>())) std::unique_ptr<MV>(value);
        vh.set_holder_constructed();
        return inst.release();
    }

    static handle cast(const MV& src, return_value_policy policy, handle parent) {
        return type_caster_base<MV>::cast(src, policy, parent);
    }

    static handle cast(const MV* src, return_value_policy policy, handle parent) {
        return type_caster_base<MV>::cast(src, policy, parent);
    }

    operator MV*() { return value; }
    operator MV&() {
        if (!value) throw reference_cast_error();
        return *value;
    }

private:
    MV* value = nullptr;
};

}  // namespace pybind11::detail

namespace mvext {

// A Python sequence of one build's DynMV objects, taken as the tuple of its
// items when the argument is loaded (each checked as a list of DynMV would
// be): Python code run while later arguments convert cannot change which
// items are read. Their multivectors are read in place, not copied (a copy
// would be as large as the result of to_matrix_batch over every blade), so a
// change made to an item itself in that time is seen.
template <class MV>
class MVList {
public:
    std::size_t size() const { return std::size_t(PyTuple_GET_SIZE(items.ptr())); }

    const MV& operator[](std::size_t k) const {
        // Only Python code run while later arguments were converted could
        // have made a checked item hold no multivector of this build.
        MV* value = py::detail::make_caster<MV>::Peek(PyTuple_GET_ITEM(items.ptr(), py::ssize_t(k)));
        if (!value) throw py::type_error("mvs changed while the arguments were converted");
        return *value;
    }

    // Hint: load the k-th object, which leads to its multivector.
    void Prefetch(std::size_t k) const {
        if (k < size()) __builtin_prefetch(PyTuple_GET_ITEM(items.ptr(), py::ssize_t(k)));
    }

    py::tuple items;
};

// The entries of a mapping argument. They are converted from a list of its
// items that holds its own references, since a key's __index__ or a value's
// __float__ may change or empty the mapping while it is read.
template <class T>
struct CoefficientMapping {
    std::map<std::uint32_t, T> entries;
};

template <class MV>
[[noreturn]] void RaiseInvalidId(std::uint32_t id) {
    throw py::value_error(ga::BladeIdOutOfRangeText(id, MV::Blade::AlgebraDim));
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

// Multivector results reach Python pruned with their own precision. A
// temporary is pruned in place and moved once.
template <class T, class B>
ga::CDynamicMultivector<T, B> Pruned(ga::CDynamicMultivector<T, B>&& r) {
    r.Prune();
    return std::move(r);
}

template <class T, class B>
ga::CDynamicMultivector<T, B> Pruned(const ga::CDynamicMultivector<T, B>& r) {
    ga::CDynamicMultivector<T, B> copy(r);
    copy.Prune();
    return copy;
}

}  // namespace mvext

namespace pybind11::detail {

template <class MV>
class type_caster<mvext::MVList<MV>> {
public:
    PYBIND11_TYPE_CASTER(mvext::MVList<MV>, io_name("collections.abc.Sequence", "list") + const_name("[") +
                                                make_caster<MV>::name + const_name("]"));

    // Accepts what a list of DynMV accepts: sequences other than str and
    // bytes, and in convert mode the other iterables it takes.
    bool load(handle src, bool convert) {
        if (!object_is_convertible_to_std_vector(src)) return false;
        if (PyTuple_CheckExact(src.ptr())) return Take(reinterpret_borrow<tuple>(src));
        if (!PyList_CheckExact(src.ptr())) {
            if (!isinstance<sequence>(src) && !convert) return false;
            return Take(tuple(reinterpret_borrow<iterable>(src)));
        }
        // A list's items go into a new tuple in the same pass that checks
        // them; no Python code runs in between.
        const ssize_t n = PyList_GET_SIZE(src.ptr());
        auto items = reinterpret_steal<tuple>(PyTuple_New(n));
        if (!items) throw error_already_set();
        for (ssize_t k = 0; k < n; ++k) {
            PyObject* item = PyList_GET_ITEM(src.ptr(), k);
            if (!make_caster<MV>::Peek(item)) return false;
            PyTuple_SET_ITEM(items.ptr(), k, Py_NewRef(item));
        }
        value.items = std::move(items);
        return true;
    }

private:
    bool Take(tuple items) {
        const ssize_t n = PyTuple_GET_SIZE(items.ptr());
        for (ssize_t k = 0; k < n; ++k)
            if (!make_caster<MV>::Peek(PyTuple_GET_ITEM(items.ptr(), k))) return false;
        value.items = std::move(items);
        return true;
    }
};

}  // namespace pybind11::detail

namespace pybind11::detail {

// Accepts what a std::map argument accepts (a dict, and in convert mode any
// mapping), under the same signature text.
template <class T>
class type_caster<mvext::CoefficientMapping<T>> {
    using Entries = std::map<std::uint32_t, T>;

public:
    PYBIND11_TYPE_CASTER(mvext::CoefficientMapping<T>, make_caster<Entries>::name);

    bool load(handle src, bool convert) {
        if (!object_is_convertible_to_std_map(src, convert)) return false;
        const bool isDict = isinstance<dict>(src);
        if (!isDict && !convert) return false;
        const auto items = reinterpret_steal<object>(isDict ? PyDict_Items(src.ptr()) : PyMapping_Items(src.ptr()));
        if (!items) throw error_already_set();
        value.entries.clear();
        // The length is read afresh: converting an item runs Python code.
        for (ssize_t k = 0; k < PyList_GET_SIZE(items.ptr()); ++k) {
            const auto item = reinterpret_borrow<object>(PyList_GET_ITEM(items.ptr(), k));
            if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2) return false;
            make_caster<std::uint32_t> key;
            make_caster<T> coefficient;
            if (!key.load(PyTuple_GET_ITEM(item.ptr(), 0), convert) ||
                !coefficient.load(PyTuple_GET_ITEM(item.ptr(), 1), convert))
                return false;
            value.entries.emplace(cast_op<std::uint32_t>(key), cast_op<T>(coefficient));
        }
        return true;
    }
};

}  // namespace pybind11::detail

#pragma once
// The module body's registration table: every module function in the order the
// module dictionary shows it. The double builds and the integer build share the
// order; a few rows exist in one kind of build only.
//
// A function is bound by specialising Def<MV, Fn::name> in the binding source
// of its family (bind_*.h), usually through MVEXT_DEF, with
//     static constexpr bool kBuilt = true;
//     static void Register(pybind11::module_& m);

#include <pybind11/pybind11.h>

#include <type_traits>
#include <utility>

#include "names.h"

namespace mvext {

// X(name, scope): scope is Both, Real (double builds only) or Whole (integer build only).
#define MVEXT_FUNCTION_TABLE(X)        \
    X(gp, Both)                        \
    X(gp_mod, Whole)                   \
    X(op, Both)                        \
    X(op_mod, Whole)                   \
    X(ip, Both)                        \
    X(ip_mod, Whole)                   \
    X(inv, Both)                       \
    X(add, Both)                       \
    X(sub, Both)                       \
    X(neg, Both)                       \
    X(scale, Both)                     \
    X(rev, Both)                       \
    X(vp, Both)                        \
    X(conj, Both)                      \
    X(grade_proj, Both)                \
    X(scalar, Both)                    \
    X(complement, Both)                \
    X(dual, Both)                      \
    X(ldual, Both)                     \
    X(magnitude_sq, Both)              \
    X(magnitude, Both)                 \
    X(is_zero, Both)                   \
    X(is_scalar, Both)                 \
    X(grades, Both)                    \
    X(is_grade, Both)                  \
    X(sp, Both)                        \
    X(project_to, Both)                \
    X(gp_rev, Both)                    \
    X(gp_conj, Both)                   \
    X(ip_rev, Both)                    \
    X(ip_conj, Both)                   \
    X(op_rev, Both)                    \
    X(op_conj, Both)                   \
    X(blade_inverse, Both)             \
    X(blade_pseudo_inverse, Both)      \
    X(blade_factorize, Both)           \
    X(join, Both)                      \
    X(meet, Both)                      \
    X(blade_factorize_versor, Both)    \
    X(blade_project, Both)             \
    X(blade_project_vec, Both)         \
    X(blade_reject, Both)              \
    X(blade_reject_vec, Both)          \
    X(product_blade_mask_gp_a, Both)   \
    X(product_blade_mask_ip_a, Both)   \
    X(product_blade_mask_op_a, Both)   \
    X(product_blade_mask_inv_gp, Both) \
    X(product_blade_mask_inv_ip, Both) \
    X(product_blade_mask_inv_op, Both) \
    X(reduce, Whole)                   \
    X(blade_mask, Both)                \
    X(product_blade_mask_gp, Both)     \
    X(product_blade_mask_ip, Both)     \
    X(product_blade_mask_op, Both)     \
    X(to_matrix, Both)                 \
    X(to_matrix_batch, Both)           \
    X(from_matrix, Both)               \
    X(from_matrix_batch, Both)         \
    X(product_matrix_gp, Both)         \
    X(product_matrix_ip, Both)         \
    X(product_matrix_op, Both)         \
    X(product_matrix_gp_masked, Both)  \
    X(product_matrix_ip_masked, Both)  \
    X(product_matrix_op_masked, Both)  \
    X(product_matrix_array_gp, Both)   \
    X(product_matrix_array_ip, Both)   \
    X(product_matrix_array_op, Both)   \
    X(product_matrix_rev, Both)        \
    X(product_matrix_conj, Both)       \
    X(solve_mod, Whole)                \
    X(product_tensor_gp, Both)         \
    X(product_tensor_ip, Both)         \
    X(product_tensor_op, Both)

enum class Fn : int {
#define MVEXT_ENUM_ROW(name, scope) name,
    MVEXT_FUNCTION_TABLE(MVEXT_ENUM_ROW)
#undef MVEXT_ENUM_ROW
};

enum class Scope { Both, Real, Whole };

struct Row {
    Fn fn;
    Scope scope;
};

inline constexpr Row kFunctionTable[] = {
#define MVEXT_TABLE_ROW(name, scope) {Fn::name, Scope::scope},
    MVEXT_FUNCTION_TABLE(MVEXT_TABLE_ROW)
#undef MVEXT_TABLE_ROW
};

inline constexpr std::size_t kFunctionCount = sizeof(kFunctionTable) / sizeof(kFunctionTable[0]);

// Bound functions specialise this.
template <class MV, Fn F>
struct Def {
    static constexpr bool kBuilt = false;
};

// Binds table row `name` to m.def("name", args...) for every build; the
// arguments may use MV.
#define MVEXT_DEF(name, ...)                                                \
    template <class MV>                                                     \
    struct Def<MV, Fn::name> {                                              \
        static constexpr bool kBuilt = true;                                \
        static void Register(py::module_& m) { m.def(#name, __VA_ARGS__); } \
    };

template <class MV>
inline constexpr bool kIntegerBuild = std::is_integral_v<typename MV::Scalar>;

template <class MV>
constexpr bool InBuild(Scope s) {
    return s == Scope::Both || (s == Scope::Whole) == kIntegerBuild<MV>;
}

template <class MV, std::size_t... I>
void RegisterFunctions(py::module_& m, std::index_sequence<I...>) {
    (
        [&] {
            constexpr Row row = kFunctionTable[I];
            static_assert(!InBuild<MV>(row.scope) || Def<MV, row.fn>::kBuilt, "a row of this build has no binding");
            if constexpr (InBuild<MV>(row.scope)) Def<MV, row.fn>::Register(m);
        }(),
        ...);
}

// Registers every function of the table that this build has, in table order.
template <class MV>
void RegisterFunctions(py::module_& m) {
    RegisterFunctions<MV>(m, std::make_index_sequence<kFunctionCount>{});
}

}  // namespace mvext

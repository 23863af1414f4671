#pragma once
// The two namespace aliases every binding source uses: py for pybind11 and ga
// for the library. Binding functions are named Py<Name> in namespace mvext
// and reach the library through ga::; the casters, which live in
// pybind11::detail, name it in full.

#include <pybind11/pybind11.h>

namespace Vek::GA {}

namespace mvext {

namespace py = pybind11;
namespace ga = Vek::GA;

}  // namespace mvext

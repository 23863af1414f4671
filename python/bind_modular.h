#pragma once

#include "registry.h"

namespace mvext {}  // namespace mvext

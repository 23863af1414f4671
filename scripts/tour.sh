#!/usr/bin/env bash
# Builds the four modules and runs the example tour.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"
need_build_tools
"$PY" -m pip install -q --disable-pip-version-check --no-build-isolation .
"$PY" examples/tour.py

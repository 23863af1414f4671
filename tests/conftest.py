import os
import random

import pytest
from hypothesis import HealthCheck, Phase, settings

import mvtest

# Hypothesis: few examples per fuzz test in the everyday run, many in the
# sanitized run of scripts/test.sh (MVEXT_HYPOTHESIS_PROFILE=thorough), any
# number by hand (MVEXT_FUZZ_EXAMPLES=N). No example database and no explain
# phase: a run is fixed by its seed alone, which the session prints first, so
# a run that crashed replays with MVEXT_FUZZ_SEED=N (and MVEXT_FUZZ_TRACE=1
# prints every call before it is made); and the explain phase traces the test,
# which takes references that the fuzz tests count.
PROFILE = os.environ.get("MVEXT_HYPOTHESIS_PROFILE", "quick")
settings.register_profile(
    PROFILE,
    max_examples=int(os.environ.get("MVEXT_FUZZ_EXAMPLES") or {"quick": 6, "thorough": 60}[PROFILE]),
    phases=[Phase.explicit, Phase.reuse, Phase.generate, Phase.target, Phase.shrink],
    deadline=None,
    database=None,
    print_blob=True,
    suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large, HealthCheck.filter_too_much],
)
settings.load_profile(PROFILE)
os.environ.setdefault("MVEXT_FUZZ_SEED", str(random.randrange(2**32)))


@pytest.fixture(params=mvtest.MODULE_NAMES)
def mod(request):
    """Each of the four modules in turn."""
    return mvtest.load(request.param)


@pytest.fixture(params=mvtest.REAL_MODULE_NAMES)
def real_mod(request):
    """Each of the three double builds in turn."""
    return mvtest.load(request.param)


@pytest.fixture
def whole():
    return mvtest.load("mvext_e3m0_whole")


def pytest_sessionstart(session):
    # The seed is written first, also under -q, so that a run that crashes shows it.
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is not None:
        reporter.write_line(
            f"MVEXT_FUZZ_SEED={os.environ['MVEXT_FUZZ_SEED']} ({settings().max_examples} examples per fuzz test)"
        )
    # The test scripts run the suite against more than one build; make sure the
    # modules come from the build that was asked for.
    expected = os.environ.get("MVEXT_EXPECT_DIR")
    if not expected:
        return
    for name in mvtest.MODULE_NAMES:
        path = os.path.realpath(mvtest.load(name).__file__)
        if not path.startswith(os.path.realpath(expected) + os.sep):
            raise pytest.UsageError(f"{name} loaded from {path}, expected a build under {expected}")

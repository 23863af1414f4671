import pytest

import mvtest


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
    # The test scripts run the suite against more than one build; make sure the
    # modules come from the build that was asked for.
    import os

    expected = os.environ.get("MVEXT_EXPECT_DIR")
    if not expected:
        return
    for name in mvtest.MODULE_NAMES:
        path = os.path.realpath(mvtest.load(name).__file__)
        if not path.startswith(os.path.realpath(expected) + os.sep):
            raise pytest.UsageError(f"{name} loaded from {path}, expected a build under {expected}")

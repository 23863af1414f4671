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

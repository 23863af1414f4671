"""Modular functions of the integer build: reduce, gp_mod, op_mod, ip_mod,
inv(a, mod) and solve_mod."""

import math

import pytest

import mvtest
from mvtest import mv, ref_product

INT64_MIN, INT64_MAX = -(2**63), 2**63 - 1
PRIMES = [2, 3, 5, 7, 13, 65521, 2147483647, 4294967291]
PRIME_POWERS = [4, 8, 9, 25, 27, 256, 2**16, 2**31, 3**20]
COMPOSITES = [1, 6, 10, 12, 30, 1000000, 4294967295]
NOT_INVERTIBLE = "Multivector is not invertible modulo "
NO_UNIQUE = "solve_mod: system has no unique solution"
BACK_SUB = "solve_mod: back-substitution failed"
LINE_258 = "TriangularBackSub, line 258: Column dimension higher than row dimension."
LINE_199 = (
    "ToMultivector, line 199: Incompatible blade mask\n"
    "ToMultivector, line 216: Error converting multivector to matrix"
)


def centred(v, m):
    r = v % m
    return r - m if r > m // 2 else r


def centred_dict(d, m):
    out = {k: centred(v, m) for k, v in d.items()}
    return {k: v for k, v in out.items() if v}


def is_prime(n):
    if n < 2:
        return False
    f = 2
    while f * f <= n:
        if n % f == 0:
            return False
        f += 1
    return True


def random_moduli(r, count):
    """The fixed lists, then random primes and composites below 2^32."""
    out = PRIMES + PRIME_POWERS + COMPOSITES
    while len(out) < count:
        n = r.randint(2, 2**32 - 1)
        if is_prime(n) == (len(out) % 2 == 0):
            out.append(n)
    return out


def random_coeffs(r, big, ids=range(8)):
    ids = sorted(r.sample(list(ids), r.randint(1, len(ids))))
    if big:
        pool = [INT64_MIN, INT64_MIN + 1, INT64_MAX, -1, 1]
        return {i: r.choice(pool) if r.random() < 0.3 else r.randint(INT64_MIN, INT64_MAX) for i in ids}
    return {i: r.randint(-4, 4) for i in ids}


def gp_exact(A, B):
    return ref_product("gp", A, B, 0)


def left_product_matrix(A, cols=range(8), rows=range(8)):
    """Matrix of X -> A X from the blades cols to the blades rows: entry (i, j)
    is the coefficient on rows[i] of A times blade cols[j]."""
    L = [[0] * len(cols) for _ in rows]
    for j, c in enumerate(cols):
        product = gp_exact(A, {c: 1})
        for i, k in enumerate(rows):
            L[i][j] = product.get(k, 0)
    return L


def det(L):
    """Exact determinant by fraction-free (Bareiss) elimination."""
    L = [row[:] for row in L]
    n, sign, previous = len(L), 1, 1
    if n == 0:
        return 1
    for k in range(n - 1):
        if L[k][k] == 0:
            swap = next((i for i in range(k + 1, n) if L[i][k]), None)
            if swap is None:
                return 0
            L[k], L[swap] = L[swap], L[k]
            sign = -sign
        for i in range(k + 1, n):
            for j in range(k + 1, n):
                L[i][j] = (L[i][j] * L[k][k] - L[i][k] * L[k][j]) // previous
        previous = L[k][k]
    return sign * L[n - 1][n - 1]


# --- reduce ------------------------------------------------------------------


@pytest.mark.parametrize(
    "coeffs, mod, want",
    [
        ({0: 4, 1: -4, 2: 3, 3: -3, 4: 7}, 7, {0: -3, 1: 3, 2: 3, 3: -3}),
        ({0: 4, 1: -4, 2: 5, 3: -5}, 8, {0: 4, 1: 4, 2: -3, 3: 3}),
        ({0: 3, 1: -3, 2: 4}, 2, {0: 1, 1: 1}),
        ({0: 5, 3: INT64_MIN}, 1, {}),
        ({0: INT64_MIN, 1: INT64_MAX}, 4294967295, {0: 2**31 - 1, 1: 2**31 - 1}),
        ({0: INT64_MIN, 1: INT64_MAX, 2: 0}, 7, {0: -1}),
        # Entry-wise: ids beyond the algebra are ordinary entries.
        ({9: 10, 2**32 - 1: -4, 2: 14}, 7, {9: 3, 2**32 - 1: 3}),
    ],
)
def test_reduce(whole, coeffs, mod, want):
    a = mv(whole, coeffs)
    assert whole.reduce(a, mod).to_dict() == want == centred_dict(coeffs, mod)
    assert a.to_dict() == coeffs


# --- gp_mod, op_mod, ip_mod ----------------------------------------------------


@pytest.mark.parametrize(
    "A, B, mod, want",
    [
        ({1: 3}, {1: 5}, 7, {0: 1}),
        ({0: 2, 1: 1}, {0: 3, 1: 1}, 7, {1: -2}),  # the scalar terms 6 + 1 cancel
        ({}, {0: 1}, 7, {}),
        ({0: 1, 1: 1}, {}, 7, {}),
        # (e0 e1)^2 = -1 negates -2^63 exactly: 2^63 = 1 modulo 7.
        ({3: INT64_MIN}, {3: 1}, 7, {0: 1}),
        ({3: INT64_MIN}, {3: INT64_MIN}, 7, {0: -1}),
        ({0: INT64_MAX}, {0: INT64_MAX}, 4294967291, {0: centred(INT64_MAX**2, 4294967291)}),
    ],
)
def test_gp_mod_cases(whole, A, B, mod, want):
    assert whole.gp_mod(mv(whole, A), mv(whole, B), mod).to_dict() == want


def test_gp_mod_is_the_exact_product_reduced(whole):
    r = mvtest.rng(411)
    for m in random_moduli(r, 40):
        for big in (False, True):
            A, B = random_coeffs(r, big), random_coeffs(r, big)
            got = whole.gp_mod(mv(whole, A), mv(whole, B), m).to_dict()
            assert got == centred_dict(gp_exact(A, B), m), (A, B, m)


def test_op_mod_and_ip_mod_are_the_plain_products(whole):
    r = mvtest.rng(412)
    for m in [1, 2, 7, 4294967295]:
        for big in (False, True):
            a, b = mv(whole, random_coeffs(r, big)), mv(whole, random_coeffs(r, big))
            assert whole.op_mod(a, b, m).to_dict() == whole.op(a, b).to_dict()
            assert whole.ip_mod(a, b, m).to_dict() == whole.ip(a, b).to_dict()


# --- arguments shared by every function with a modulus --------------------------

CALLS = {
    "gp_mod": lambda w, a, m: w.gp_mod(a, a, m),
    "op_mod": lambda w, a, m: w.op_mod(a, a, m),
    "ip_mod": lambda w, a, m: w.ip_mod(a, a, m),
    "reduce": lambda w, a, m: w.reduce(a, m),
    "inv": lambda w, a, m: w.inv(a, m),
    "solve_mod": lambda w, a, m: w.solve_mod(a, a, [0], [0], m),
}


@pytest.mark.parametrize("name", CALLS)
def test_modulus_argument(whole, name):
    call = CALLS[name]
    a = mv(whole, {0: 1})
    for bad in (-1, 2**32, 1.5, 7.0, None):
        with pytest.raises(TypeError):
            call(whole, a, bad)
    with pytest.raises(ValueError, match="must be at least 1, got 0"):
        call(whole, a, 0)
    call(whole, a, 4294967295)


@pytest.mark.parametrize("name", [n for n in CALLS if n != "reduce"])
def test_stored_ids_outside_the_algebra_are_refused(whole, name):
    bad = mv(whole, {0: 1, 8: 1})
    with pytest.raises(ValueError, match=r"blade id 8 is outside the valid range 0\.\.7"):
        CALLS[name](whole, bad, 7)


def test_solve_mod_checks_ids_of_both_operands_and_lists(whole):
    one = mv(whole, {0: 1})
    with pytest.raises(ValueError, match="blade id 9 "):
        whole.solve_mod(one, mv(whole, {9: 1}), [0], [0], 7)
    for cols, rows in (([8], [0]), ([0], [2**32 - 1])):
        with pytest.raises(ValueError, match="outside the valid range"):
            whole.solve_mod(one, one, cols, rows, 7)


# --- inv(a, mod) ----------------------------------------------------------------


@pytest.mark.parametrize(
    "coeffs, mod, want",
    [
        # Scalars: the inverse modulo m of the coefficient, or none.
        ({0: 3}, 7, {0: -2}),
        ({0: 2}, 7, {0: -3}),
        ({0: 5}, 7, {0: 3}),
        ({0: 4}, 8, None),
        ({0: 6}, 9, None),
        ({0: 1}, 2, {0: 1}),
        ({0: -1}, 2, {0: 1}),
        ({0: 3}, 6, None),  # refused in back substitution
        ({0: 2}, 4294967295, {0: -(2**31) + 1}),
        ({0: 3}, 4294967295, None),
        ({0: INT64_MIN}, 7, {0: -1}),
        # Blades and general multivectors.
        ({1: 1}, 2, {1: 1}),
        ({1: 1}, 7, {1: 1}),
        ({1: 1}, 4294967295, {1: 1}),
        # Modulo a composite m no entry of a column may be a unit while the
        # column together is: 5 and 2 modulo 10, 6, 10 and 15 modulo 30.
        ({0: 5, 1: 2}, 10, {0: 5, 1: -2}),
        ({0: 3, 1: 2}, 12, {0: 3, 1: 2}),
        ({0: 4, 1: 3}, 8, {0: 4, 1: 3}),
        ({0: 5, 3: 4}, 20, {0: 5, 3: -4}),
        ({0: 6, 1: 10, 2: 15}, 30, {0: 6, 1: 10, 2: 15}),
        ({0: 3, 1: -2, 2: -1, 3: -1, 4: -3, 7: 1}, 65536,
         {0: -26215, 1: 26214, 2: 13107, 3: 13107, 4: -26215, 7: 13107}),
        # Determinants sharing a factor with m: (1 + e0)(1 - e0) = 0; 4 - 1 = 3 and 9 - 1 = 8 modulo 6.
        ({0: 1, 1: 1}, 10, None),
        ({0: 2, 1: 1}, 6, None),
        ({0: 3, 1: 1}, 6, None),
        # Nothing to invert: empty, all zero, or every coefficient a multiple of m.
        ({}, 7, None),
        ({0: 0, 3: 0}, 7, None),
        ({0: 14, 3: -7}, 7, None),
        ({0: INT64_MIN}, 2, None),
        # Modulo 1 every value is 0 = 1: the empty multivector is the inverse.
        ({0: 14, 3: -7}, 1, {}),
        ({0: 5}, 1, {}),
    ],
)
def test_inv_cases(whole, coeffs, mod, want):
    a = mv(whole, coeffs)
    if want is None:
        with pytest.raises(RuntimeError) as err:
            whole.inv(a, mod)
        assert str(err.value) == NOT_INVERTIBLE + str(mod)
    else:
        x = whole.inv(a, mod)
        assert x.to_dict() == want
        assert whole.gp_mod(a, x, mod).to_dict() == centred_dict({0: 1}, mod)
    assert a.to_dict() == coeffs


def test_inv_needs_a_modulus(whole):
    with pytest.raises(TypeError):
        whole.inv(mv(whole, {0: 1}))


def test_inv_exactly_when_the_product_matrix_is_invertible(whole):
    """For m >= 2 an inverse is returned exactly when det(X -> a X) is coprime to m."""
    r = mvtest.rng(413)
    for m in [m for m in random_moduli(r, 40) if m >= 2]:
        for trial in range(12):
            A = random_coeffs(r, big=trial % 3 == 2)
            a = mv(whole, A)
            invertible = math.gcd(det(left_product_matrix(A)), m) == 1
            if not invertible:
                with pytest.raises(RuntimeError) as err:
                    whole.inv(a, m)
                assert str(err.value) == NOT_INVERTIBLE + str(m)
                continue
            X = whole.inv(a, m).to_dict()
            assert all(X[k] == centred(X[k], m) for k in X)
            x = mv(whole, X)
            assert whole.gp_mod(a, x, m).to_dict() == {0: 1}, (A, m)
            assert whole.gp_mod(x, a, m).to_dict() == {0: 1}, (A, m)


# --- solve_mod ------------------------------------------------------------------


@pytest.mark.parametrize(
    "A, Y, cols, rows, m, want",
    [
        ({0: 3}, {0: 1}, [0], [0], 7, {0: -2}),
        ({}, {}, [], [], 7, {}),
        ({1: 1}, {0: 1}, [1, 1, 1], [0], 7, {1: 1}),  # repeated ids count once
        ({0: 2, 1: 1}, {0: 3, 1: 1, 2: 99}, [0, 1], [0, 1], 5, {1: -2}),  # blade 2 of Y is ignored
        # Unreduced entries that are not units (7 modulo 7, 2 modulo 2) do not
        # stop a square system whose matrix is invertible.
        ({0: 7, 1: 1}, {0: 1}, [0, 1], [0, 1], 7, {1: 1}),
        ({1: 1}, {0: 1}, [0, 1], [0, 1], 7, {1: 1}),
        ({0: 2, 1: 1}, {0: 1}, [0, 1], [0, 1], 2, {1: 1}),
        # Composite moduli: columns whose entries together are coprime to m.
        ({0: 5, 1: 2}, {0: 1}, [0, 1], [0, 1], 10, {0: 5, 1: -2}),
        ({2: 5, 3: 2}, {2: 1}, [0, 1], [2, 3], 10, {0: 5, 1: 2}),
        ({0: 6, 1: 10, 2: 15}, {0: 1}, [0, 1, 2, 3], [0, 1, 2, 3], 30, {0: 6, 1: 10, 2: 15}),
        # Not invertible: the last pivot 1 - 9 = -8 shares 2 with 6; 1 + e0 has determinant 0.
        ({0: 1, 1: 3}, {0: 1}, [0, 1], [0, 1], 6, BACK_SUB),
        ({0: 1, 1: 1}, {0: 1}, [0, 1], [0, 1], 10, NO_UNIQUE),
        # Not square, or modulo 1: the pivot is still the largest magnitude, so
        # 4 is chosen over the unit 3 modulo 8.
        ({0: 4, 1: 3}, {0: 4, 1: 3}, [0], [0, 1], 8, NO_UNIQUE),
        ({0: 1, 1: 1}, {0: 1}, [0, 1], [0, 1], 1, NO_UNIQUE),
        ({0: 3}, {0: 1}, [0], [0], 1, BACK_SUB),
        # Singular (no entry in the second column) and inconsistent (spare row 1 = 0).
        ({0: 1}, {0: 1}, [0, 1], [0, 2], 7, NO_UNIQUE),
        ({0: 3}, {0: 1, 1: 1}, [0], [0, 1], 7, NO_UNIQUE),
        ({0: 3}, {0: 1}, [0], [0], 6, BACK_SUB),
        ({0: 3}, {0: 1}, [0, 1], [0], 7, LINE_258),
        ({0: 3}, {0: 1}, [0], [0, 1], 7, LINE_199),
        # The negation of -2^63 in the matrix is exact: 2^63 = 1 modulo 7.
        ({3: INT64_MIN}, {0: 1}, [3], [0], 7, {3: 1}),
        ({3: INT64_MIN}, {0: INT64_MIN}, [3], [0], 4294967291, {3: -1}),
        # Modulo 2 the matrix of 2^63 - 1 - 2^63 e0 is the identity.
        ({0: INT64_MAX, 1: INT64_MIN}, {0: 1}, [0, 1], [0, 1], 2, {0: 1}),
        ({0: 1}, {0: 1}, [0, 1], [0, 1], 2, {0: 1}),
    ],
)
def test_solve_mod_cases(whole, A, Y, cols, rows, m, want):
    a, y = mv(whole, A), mv(whole, Y)
    if isinstance(want, str):
        with pytest.raises(RuntimeError) as err:
            whole.solve_mod(a, y, cols, rows, m)
        assert str(err.value) == want
    else:
        assert whole.solve_mod(a, y, cols, rows, m).to_dict() == want
    assert (a.to_dict(), y.to_dict()) == (A, Y)


def test_solve_mod_square_systems_solve_exactly_when_invertible(whole):
    """A square system modulo m >= 2 has a solution, which reproduces Y, exactly
    when the determinant of its matrix is coprime to m."""
    r = mvtest.rng(414)
    for m in [m for m in random_moduli(r, 34) if m >= 2]:
        for trial in range(10):
            big = trial % 2 == 1
            A = random_coeffs(r, big)
            cols = r.sample(range(8), r.randint(1, 8))
            rows = cols if r.random() < 0.5 else r.sample(range(8), len(cols))
            Y = random_coeffs(r, big)
            invertible = math.gcd(det(left_product_matrix(A, sorted(cols), sorted(rows))), m) == 1
            if not invertible:
                with pytest.raises(RuntimeError) as err:
                    whole.solve_mod(mv(whole, A), mv(whole, Y), cols, rows, m)
                assert str(err.value) in (NO_UNIQUE, BACK_SUB)
                continue
            X = whole.solve_mod(mv(whole, A), mv(whole, Y), cols, rows, m).to_dict()
            assert set(X) <= set(cols) and all(X[k] == centred(X[k], m) for k in X)
            AX = gp_exact(A, X)
            assert {k: centred(AX.get(k, 0), m) for k in rows} == {k: centred(Y.get(k, 0), m) for k in rows}, (
                A, Y, cols, rows, m)

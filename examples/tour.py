"""A short guided tour of the four modules."""

import time

import numpy as np

import mvext_e3m0_real
import mvext_e3m0_whole
import mvext_e4m0_real
import mvext_e4m8_real

MODULES = [mvext_e4m0_real, mvext_e4m8_real, mvext_e3m0_real, mvext_e3m0_whole]


def show(title, value):
    print(f"  {title:<40} {value}")


print("The four builds (dimension, blades, signature mask, pseudoscalar id):")
for m in MODULES:
    show(m.__name__, (m.VECTOR_SPACE_DIM, m.ALGEBRA_DIM, m.SIGNATURE, m.PSEUDOSCALAR_ID))

print("\nA multivector is a sparse map from blade id (bit i = e_i) to coefficient:")
ga = mvext_e3m0_real
a = ga.DynMV()
a.set(0, 1.0)  # scalar 1
a.set(1, 2.0)  # 2 e0
a.set(6, 1e-15)  # a near-zero e1^e2 term
show("a.to_dict()", a.to_dict())
show("a.get(5) (not stored)", a.get(5))
a.prune()
show("after a.prune()", a.to_dict())


def vec(m, *coeffs):
    v = m.DynMV()
    v.from_dict({1 << i: c for i, c in enumerate(coeffs) if c})
    return v


print("\nProducts in G(3,0): e0 e1 is blade 3, the pseudoscalar is blade 7:")
x, y = vec(ga, 1.0, 2.0, 0.0), vec(ga, 0.0, 1.0, 3.0)
show("gp(x, y)", ga.gp(x, y).to_dict())
show("ip(x, y) (a scalar here)", ga.ip(x, y).to_dict())
show("op(x, y) (a bivector)", ga.op(x, y).to_dict())
show("dual(op(x, y)) = x cross y", ga.dual(ga.op(x, y)).to_dict())
show("rev(op(x, y))", ga.rev(ga.op(x, y)).to_dict())
show("sp(x, y), magnitude(x)", (ga.sp(x, y), ga.magnitude(x)))

print("\nSignature mask 8: e3 squares to -1:")
e3 = mvext_e4m8_real.DynMV()
e3.set(8, 1.0)
show("gp(e3, e3)", mvext_e4m8_real.gp(e3, e3).to_dict())
show("conj(e3)", mvext_e4m8_real.conj(e3).to_dict())

print("\nVersor product e0 x e0: x mirrored across the e0 axis:")
n = vec(ga, 1.0, 0.0, 0.0)
show("vp(n, x)", ga.vp(n, x).to_dict())


def rounded(m):
    return {k: round(c, 6) for k, c in m.to_dict().items()}


print("\nBlades: factorization, join and meet (e0^e1 is blade 3, e1^e2 is blade 6):")
b = ga.op(x, y)
f1, f2 = ga.blade_factorize(b)
show("blade_factorize(op(x, y)): unit vectors", [rounded(f1), rounded(f2)])
show("op(f1, f2)", rounded(ga.op(f1, f2)))
show("op(x, y) / magnitude(op(x, y))", rounded(ga.scale(b, 1 / ga.magnitude(b))))
e01, e12 = ga.DynMV(), ga.DynMV()
e01.set(3, 2.0)
e12.set(6, 1.0)
show("join(e0^e1, e2)", ga.join(e01, vec(ga, 0.0, 0.0, 5.0)).to_dict())
show("meet(e0^e1, e1^e2): their common line", ga.meet(e01, e12).to_dict())
show("blade_project(x, e0^e1)", ga.blade_project(x, e01).to_dict())
rotor = ga.DynMV()
rotor.from_dict({0: 0.6, 3: 0.8})
scale, hs = ga.blade_factorize_versor(rotor)
show("blade_factorize_versor(0.6 + 0.8 e0^e1)", (scale.to_dict(), [h.to_dict() for h in hs]))

print("\nMatrices: coefficients as NumPy columns, products as matrices:")
ids = list(range(ga.ALGEBRA_DIM))
X = ga.to_matrix(y, ids)
M = ga.product_matrix_gp(x, ids, ids)
show("to_matrix(y, all ids).T", X.T)
show("M @ vec(y) equals vec(gp(x, y))", np.allclose(M @ X, ga.to_matrix(ga.gp(x, y), ids)))
show("from_matrix(M @ vec(y))", ga.from_matrix(M @ X, ids).to_dict())
show("blades gp can reach, {e0} * {e1, e2}", ga.product_blade_mask_gp_a([1], [2, 4]))

print("\nMany multivectors at once: a product matrix and NumPy.")
print("Rotating 10,000 vectors by one rotor R (v -> R v rev(R)):")
half = np.pi / 6  # a rotation by 60 degrees in the e0^e1 plane
R = ga.DynMV()
R.from_dict({0: np.cos(half), 3: -np.sin(half)})
vector_ids, odd_ids = [1, 2, 4], [1, 2, 4, 7]
rng = np.random.default_rng(7)
V = rng.uniform(-1.0, 1.0, (3, 10_000))  # one vector per column
vectors = ga.from_matrix_batch(V, vector_ids)


def rotate_with_matrices():
    left = ga.product_matrix_gp(R, vector_ids, odd_ids)  # v -> R v
    right = ga.product_matrix_gp(R, odd_ids, vector_ids, left_to_right=False, left_inv="rev")  # u -> u rev(R)
    return (right @ left) @ V


def rotate_with_gp():
    Rr = ga.rev(R)
    return [ga.gp(ga.gp(R, v), Rr) for v in vectors]


def best_ms(fn, rounds=5):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times) * 1e3


same = np.allclose(rotate_with_matrices(), ga.to_matrix_batch(rotate_with_gp(), vector_ids))
show("both give the same vectors", same)
show("two product matrices and NumPy", f"{best_ms(rotate_with_matrices):.3f} ms")
show("a Python loop of gp calls", f"{best_ms(rotate_with_gp):.3f} ms")

print("\nThe general inverse (not only of blades):")
g = ga.DynMV()
g.from_dict({0: 2.0, 1: 1.0, 6: 0.5})
gi = ga.inv(g)
show("inv(2 + e0 + 0.5 e1e2)", {k: round(v, 6) for k, v in gi.to_dict().items()})
show("gp(g, inv(g))", {k: round(v, 12) for k, v in ga.gp(g, gi).to_dict().items()})

print("\nThe integer build keeps exact 64-bit coefficients:")
w = mvext_e3m0_whole
p = w.DynMV()
p.from_dict({1: 3, 2: -4})
show("p.to_dict()", p.to_dict())
show("gp(p, p)", w.gp(p, p).to_dict())
show("magnitude(p)", w.magnitude(p))
show("to_matrix(p, [1, 2]).dtype", w.to_matrix(p, [1, 2]).dtype)

print("\nArithmetic modulo m in the integer build (residues in (-m/2, m/2]):")
q = w.DynMV()
q.from_dict({0: 3, 3: 12})  # 3 + 12 e0e1
show("reduce(q, 7)", w.reduce(q, 7).to_dict())
qi = w.inv(q, 7)
show("inv(q, 7)", qi.to_dict())
show("gp_mod(q, inv(q, 7), 7)", w.gp_mod(q, qi, 7).to_dict())
try:
    w.inv(q, 6)
except RuntimeError as e:
    show("inv(q, 6)", e)
rhs = w.DynMV()
rhs.from_dict({0: 1, 3: 1})
sol = w.solve_mod(q, rhs, [0, 3], [0, 3], 7)
show("X with q X = 1 + e0e1 (mod 7)", sol.to_dict())
show("gp_mod(q, X, 7)", w.gp_mod(q, sol, 7).to_dict())

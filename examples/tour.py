"""A short guided tour of the four modules."""

import mvext_e3m0_real
import mvext_e3m0_whole
import mvext_e4m0_real
import mvext_e4m8_real

MODULES = [mvext_e4m0_real, mvext_e4m8_real, mvext_e3m0_real, mvext_e3m0_whole]


def show(title, value):
    print(f"  {title:<38} {value}")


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
b = ga.DynMV()
b.from_dict({2: 1.0, 4: -0.5})
show("b.from_dict({2: 1.0, 4: -0.5})", b.to_dict())
show("b.blade_count()", b.blade_count())

print("\nThe integer build keeps exact 64-bit coefficients:")
w = mvext_e3m0_whole.DynMV()
w.from_dict({1: 3, 2: -4})
show("w.to_dict()", w.to_dict())

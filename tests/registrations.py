"""What each build registers, in registration order: every module function and
DynMV method with the signature line pybind11 shows and its docstring.

A signature names the build's types by field: {mv} the build's DynMV, {value}
a coefficient argument, {scalar} a coefficient result, {int} an integer
argument, {ids} a list of ids, {array} and {array_in} the NumPy result and
argument of the build's dtype."""

import mvtest

ALL, REAL, WHOLE = "all", "real", "whole"
INT = "typing.SupportsInt | typing.SupportsIndex"

# (builds, name, signature, docstring)
TABLE = [
    (REAL, "gp", "(a: {mv}, b: {mv}) -> {mv}", "Geometric product: a * b"),
    (WHOLE, "gp", "(a: {mv}, b: {mv}) -> {mv}", "Geometric product: a * b (integer arithmetic)"),
    (WHOLE, "gp_mod", "(a: {mv}, b: {mv}, mod: {int}) -> {mv}", "Geometric product modulo mod"),
    (REAL, "op", "(a: {mv}, b: {mv}) -> {mv}", "Outer (wedge) product: a ^ b"),
    (WHOLE, "op", "(a: {mv}, b: {mv}) -> {mv}", "Outer (wedge) product: a ^ b (integer arithmetic)"),
    (WHOLE, "op_mod", "(a: {mv}, b: {mv}, mod: {int}) -> {mv}", "Outer product (mod applied post-hoc via Python)"),
    (REAL, "ip", "(a: {mv}, b: {mv}) -> {mv}", "Inner product: a | b"),
    (WHOLE, "ip", "(a: {mv}, b: {mv}) -> {mv}", "Inner product: a | b (integer arithmetic)"),
    (WHOLE, "ip_mod", "(a: {mv}, b: {mv}, mod: {int}) -> {mv}", "Inner product (mod applied post-hoc via Python)"),
    (REAL, "inv", "(a: {mv}) -> {mv}", "Multiplicative inverse"),
    (WHOLE, "inv", "(a: {mv}, mod: {int}) -> {mv}", "Multiplicative inverse modulo mod"),
    (ALL, "add", "(a: {mv}, b: {mv}) -> {mv}", "Component-wise addition: a + b."),
    (ALL, "sub", "(a: {mv}, b: {mv}) -> {mv}", "Component-wise subtraction: a - b."),
    (ALL, "neg", "(a: {mv}) -> {mv}", "Unary negation: -a."),
    (ALL, "scale", "(a: {mv}, s: {value}) -> {mv}", "Scalar scaling: s * a."),
    (ALL, "rev", "(a: {mv}) -> {mv}",
     "Reverse of a: reverses the order of basis vectors in each blade (negates grades 2, 3 mod 4)."),
    (ALL, "vp", "(versor: {mv}, b: {mv}) -> {mv}", "Versor product: versor * b * reverse(versor)."),
    (ALL, "conj", "(a: {mv}) -> {mv}",
     "Clifford conjugate: rev(a) * (-1)^r, where r is the number of negative-metric basis vectors in each "
     "blade."),
    (ALL, "grade_proj", "(a: {mv}, grade: {int}) -> {mv}", "Extract grade-k part <A>_k."),
    (ALL, "scalar", "(a: {mv}) -> {scalar}", "Return the scalar coefficient of a."),
    (ALL, "complement", "(a: {mv}) -> {mv}",
     "Compute the unsigned complement: blade mask is bitwise XOR with pseudoscalar; "
     "complement(complement(A))=A for all dimensions and signatures.  This is a purely combinatorial "
     "operation, NOT the Clifford dual.  Use dual() for the geometrically correct dual."),
    (ALL, "dual", "(a: {mv}) -> {mv}",
     "Compute the signed dual *A = A . I^{-1}. The dual-of-dual may introduce a sign depending on "
     "dimension and signature.  In G(3,0): *(a^b) = a x b (cross product)."),
    (ALL, "ldual", "(a: {mv}) -> {mv}",
     "Compute the left dual I . A (left multiplication by the pseudoscalar, no inverse needed).  In "
     "G(3,0): I.(a^b) = -(a x b)."),
    (ALL, "magnitude_sq", "(a: {mv}) -> {scalar}", "Return sum of squared coefficients."),
    (ALL, "magnitude", "(a: {mv}) -> float", "Return sqrt(sum of squared coefficients)."),
    (ALL, "is_zero", "(a: {mv}) -> bool", "Return True if all blades are zero."),
    (ALL, "is_scalar", "(a: {mv}) -> bool", "Return True if only the scalar blade is non-zero."),
    (ALL, "grades", "(a: {mv}) -> list[int]",
     "Return the list of grades present in this multivector (0..dim), sorted ascending."),
    (ALL, "is_grade", "(a: {mv}, grade: {int}) -> bool",
     "Return True if all non-zero blades of the multivector are of the given grade."),
    (ALL, "sp", "(a: {mv}, b: {mv}) -> {scalar}", "Scalar product (scalar part of geometric product)."),
    (ALL, "project_to", "(a: {mv}, b: {mv}) -> {mv}",
     "Restrict a to the blade set of b (retain only blades present in b)."),
    (ALL, "gp_rev", "(a: {mv}, rev_a: bool, b: {mv}, rev_b: bool) -> {mv}",
     "Geometric product with optional reverse on operands."),
    (ALL, "gp_conj", "(a: {mv}, conj_a: bool, b: {mv}, conj_b: bool) -> {mv}",
     "Geometric product with optional conjugate on operands."),
    (ALL, "ip_rev", "(a: {mv}, rev_a: bool, b: {mv}, rev_b: bool) -> {mv}",
     "Inner product with optional reverse on operands."),
    (ALL, "ip_conj", "(a: {mv}, conj_a: bool, b: {mv}, conj_b: bool) -> {mv}",
     "Inner product with optional conjugate on operands."),
    (ALL, "op_rev", "(a: {mv}, rev_a: bool, b: {mv}, rev_b: bool) -> {mv}",
     "Outer product with optional reverse on operands."),
    (ALL, "op_conj", "(a: {mv}, conj_a: bool, b: {mv}, conj_b: bool) -> {mv}",
     "Outer product with optional conjugate on operands."),
    (ALL, "blade_inverse", "(a: {mv}) -> {mv}",
     "Compute the inverse of a blade: A^{-1} = reverse(A) / IP(A, reverse(A))."),
    (ALL, "blade_pseudo_inverse", "(a: {mv}) -> {mv}",
     "Compute the pseudo-inverse of a blade: A^{-1} = conjugate(A) / IP(A, conjugate(A))."),
    (ALL, "blade_factorize", "(a: {mv}) -> list[{mv}]",
     "Factorize a blade into k normalized grade-1 vectors. Returns a list of DynMV."),
    (ALL, "join", "(a: {mv}, b: {mv}) -> {mv}",
     "Compute the join of two blades: the smallest-grade blade that contains both A and B."),
    (ALL, "meet", "(a: {mv}, b: {mv}) -> {mv}",
     "Compute the meet of two blades: the largest-grade blade contained in both A and B."),
    (ALL, "blade_factorize_versor", "(a: {mv}) -> tuple[{mv}, list[{mv}]]",
     "Factorize a versor into (scale, [factor_vectors])."),
    (ALL, "blade_project", "(a: {mv}, n: {mv}) -> {mv}",
     "Project a multivector onto a blade N_l: proj_N(A) = (A . N) N^-1, where N^-1 = conj(N) / IP(N, "
     "conj(N))."),
    (ALL, "blade_project_vec", "(vec_a: collections.abc.Sequence[{mv}], n: {mv}) -> list[{mv}]",
     "Project each multivector in vec_a onto blade n."),
    (ALL, "blade_reject", "(a: {mv}, n: {mv}) -> {mv}",
     "Compute the rejection from a blade N_l: rej_N(A) = A - proj_N(A)."),
    (ALL, "blade_reject_vec", "(vec_a: collections.abc.Sequence[{mv}], n: {mv}) -> list[{mv}]",
     "Compute the rejection of each multivector in vec_a from blade n."),
    (ALL, "product_blade_mask_gp_a",
     "(a_ids: {ids}, col_ids: {ids}, left_to_right: bool = True, complete: bool = False) -> list[int]",
     "Predict output blade ids of GP from A-mask and B-mask."),
    (ALL, "product_blade_mask_ip_a",
     "(a_ids: {ids}, col_ids: {ids}, left_to_right: bool = True, complete: bool = False) -> list[int]",
     "Predict output blade ids of IP from A-mask and B-mask."),
    (ALL, "product_blade_mask_op_a",
     "(a_ids: {ids}, col_ids: {ids}, left_to_right: bool = True, complete: bool = False) -> list[int]",
     "Predict output blade ids of OP from A-mask and B-mask."),
    (ALL, "product_blade_mask_inv_gp", "(a_ids: {ids}, c_ids: {ids}, left_to_right: bool = True) -> list[int]",
     "Predict maximal B-mask blade ids for A*X=C from A-mask and C-mask."),
    (ALL, "product_blade_mask_inv_ip", "(a_ids: {ids}, c_ids: {ids}, left_to_right: bool = True) -> list[int]",
     "Predict maximal B-mask blade ids for A|X=C from A-mask and C-mask."),
    (ALL, "product_blade_mask_inv_op", "(a_ids: {ids}, c_ids: {ids}, left_to_right: bool = True) -> list[int]",
     "Predict maximal B-mask blade ids for A^X=C from A-mask and C-mask."),
    (WHOLE, "reduce", "(a: {mv}, mod: {int}) -> {mv}",
     "Apply half-space modular reduction: map all coefficients into [-mod/2, mod/2]."),
    (ALL, "blade_mask", "(a: {mv}, only_nonzero: bool = True) -> list[int]",
     "Return sorted list of blade ids present in a."),
    (ALL, "product_blade_mask_gp",
     "(a: {mv}, col_ids: {ids}, left_to_right: bool = True, complete: bool = False) -> list[int]",
     "Predict output blade ids of geometric product A*X (or X*A)."),
    (ALL, "product_blade_mask_ip",
     "(a: {mv}, col_ids: {ids}, left_to_right: bool = True, complete: bool = False) -> list[int]",
     "Predict output blade ids of inner product A|X (or X|A)."),
    (ALL, "product_blade_mask_op",
     "(a: {mv}, col_ids: {ids}, left_to_right: bool = True, complete: bool = False) -> list[int]",
     "Predict output blade ids of outer product A^X (or X^A)."),
    (ALL, "to_matrix", "(a: {mv}, blade_ids: {ids}) -> {array}",
     "Extract coefficient column of a as a (n,1) numpy array."),
    (ALL, "to_matrix_batch", "(mvs: collections.abc.Sequence[{mv}], blade_ids: {ids}) -> {array}",
     "Extract coefficients of a list of MVs into an (n_blades, n_mvs) array."),
    (ALL, "from_matrix", "(arr: {array_in}, blade_ids: {ids}) -> {mv}",
     "Reconstruct a DynMV from a (n,1) numpy array and blade_ids."),
    (ALL, "from_matrix_batch", "(arr: {array_in}, blade_ids: {ids}) -> list[{mv}]",
     "Reconstruct a list of DynMV from an (n_blades, n_mvs) array."),
    (ALL, "product_matrix_gp",
     "(a: {mv}, col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True, left_inv: str = 'id', "
     "right_inv: str = 'id') -> {array}",
     "Build geometric product matrix M: M*vec(X)=vec(A*X) (or X*A)."),
    (ALL, "product_matrix_ip",
     "(a: {mv}, col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True, left_inv: str = 'id', "
     "right_inv: str = 'id') -> {array}",
     "Build inner product matrix M: M*vec(X)=vec(A|X) (or X|A)."),
    (ALL, "product_matrix_op",
     "(a: {mv}, col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True, left_inv: str = 'id', "
     "right_inv: str = 'id') -> {array}",
     "Build outer product matrix M: M*vec(X)=vec(A^X) (or X^A)."),
    (ALL, "product_matrix_gp_masked",
     "(a: {mv}, a_ids: {ids}, col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True, left_inv: str = "
     "'id', right_inv: str = 'id') -> {array}",
     "Build geometric product matrix restricting which blades of A participate."),
    (ALL, "product_matrix_ip_masked",
     "(a: {mv}, a_ids: {ids}, col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True, left_inv: str = "
     "'id', right_inv: str = 'id') -> {array}",
     "Build inner product matrix restricting which blades of A participate."),
    (ALL, "product_matrix_op_masked",
     "(a: {mv}, a_ids: {ids}, col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True, left_inv: str = "
     "'id', right_inv: str = 'id') -> {array}",
     "Build outer product matrix restricting which blades of A participate."),
    (ALL, "product_matrix_array_gp",
     "(mvs: collections.abc.Sequence[{mv}], col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True) "
     "-> {array}",
     "Build stacked geometric product matrix from list of MVs."),
    (ALL, "product_matrix_array_ip",
     "(mvs: collections.abc.Sequence[{mv}], col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True) "
     "-> {array}",
     "Build stacked inner product matrix from list of MVs."),
    (ALL, "product_matrix_array_op",
     "(mvs: collections.abc.Sequence[{mv}], col_ids: {ids}, row_ids: {ids}, left_to_right: bool = True) "
     "-> {array}",
     "Build stacked outer product matrix from list of MVs."),
    (ALL, "product_matrix_rev", "(mask_ids: {ids}) -> {array}",
     "Build diagonal reverse product matrix: M[i,i] = +-1 by grade."),
    (ALL, "product_matrix_conj", "(mask_ids: {ids}) -> {array}",
     "Build diagonal conjugate product matrix: M[i,i] = +-1 by grade and signature."),
    (WHOLE, "solve_mod", "(wA: {mv}, wY: {mv}, col_ids: {ids}, row_ids: {ids}, modulus: {int}) -> {mv}",
     "Solve A*X = Y modulo modulus using Gaussian elimination."),
    (ALL, "product_tensor_gp",
     "(a_ids: {ids}, b_ids: {ids}, c_ids: {ids}, left_to_right: bool = True, left_inv: str = 'id', "
     "right_inv: str = 'id', c_inv: str = 'id', _product: str = 'gp') -> {array}",
     "Build the 3D geometric-product tensor O[k,i,j] from blade masks."),
    (ALL, "product_tensor_ip",
     "(a_ids: {ids}, b_ids: {ids}, c_ids: {ids}, left_to_right: bool = True, left_inv: str = 'id', "
     "right_inv: str = 'id', c_inv: str = 'id', _product: str = 'ip') -> {array}",
     "Build the 3D inner-product tensor O[k,i,j] from blade masks."),
    (ALL, "product_tensor_op",
     "(a_ids: {ids}, b_ids: {ids}, c_ids: {ids}, left_to_right: bool = True, left_inv: str = 'id', "
     "right_inv: str = 'id', c_inv: str = 'id', _product: str = 'op') -> {array}",
     "Build the 3D outer-product tensor O[k,i,j] from blade masks."),
    (ALL, "DynMV.__init__", "(self: {mv}) -> None", ""),
    (ALL, "DynMV.set", "(self: {mv}, blade_id: {int}, value: {value}) -> None", ""),
    (ALL, "DynMV.get", "(self: {mv}, blade_id: {int}) -> {scalar}", ""),
    (ALL, "DynMV.to_dict", "(self: {mv}) -> dict[int, {scalar}]", ""),
    (ALL, "DynMV.from_dict", "(self: {mv}, coeffs: collections.abc.Mapping[{int}, {value}]) -> None", ""),
    (ALL, "DynMV.blade_count", "(self: {mv}) -> int", ""),
    (ALL, "DynMV.reset", "(self: {mv}) -> None", ""),
    (ALL, "DynMV.prune", "(self: {mv}) -> None", ""),
]


def types(mod):
    whole = mvtest.is_integer_build(mod)
    dtype = "numpy.int64" if whole else "numpy.float64"
    return {
        "mv": f"{mod.__name__}.DynMV",
        "value": INT if whole else "typing.SupportsFloat | typing.SupportsIndex",
        "scalar": "int" if whole else "float",
        "int": INT,
        "ids": f"collections.abc.Sequence[{INT}]",
        "array": f"numpy.typing.NDArray[{dtype}]",
        "array_in": f"typing.Annotated[numpy.typing.ArrayLike, {dtype}]",
    }


def expected(mod):
    """[(name, signature line, docstring)] of `mod`, in registration order."""
    build = WHOLE if mvtest.is_integer_build(mod) else REAL
    t = types(mod)
    return [
        (name, name.rpartition(".")[2] + signature.format(**t), doc)
        for builds, name, signature, doc in TABLE
        if builds in (ALL, build)
    ]

"""The integer build's registrations: attribute order, and every function's
argument names, defaults, docstring and integer types, against a table."""

import pytest

import mvtest

INT = "typing.SupportsInt | typing.SupportsIndex"
INT_ARRAY = "numpy.typing.NDArray[numpy.int64]"

PRODUCT_MATRIX = "a, col_ids, row_ids, left_to_right=True, left_inv='id', right_inv='id'"
PRODUCT_MATRIX_MASKED = "a, a_ids, col_ids, row_ids, left_to_right=True, left_inv='id', right_inv='id'"
PRODUCT_MATRIX_ARRAY = "mvs, col_ids, row_ids, left_to_right=True"
PRODUCT_TENSOR = "a_ids, b_ids, c_ids, left_to_right=True, left_inv='id', right_inv='id', c_inv='id', _product="
PREDICT_IDS = "a_ids, col_ids, left_to_right=True, complete=False"
PREDICT_INVERSE = "a_ids, c_ids, left_to_right=True"
PREDICT_MV = "a, col_ids, left_to_right=True, complete=False"
FLAGS_REV = "a, rev_a, b, rev_b"
FLAGS_CONJ = "a, conj_a, b, conj_b"

# Every module function in registration order: arguments (with defaults as
# Python shows them) and docstring.
FUNCTIONS = {
    "gp": ("a, b", "Geometric product: a * b (integer arithmetic)"),
    "gp_mod": ("a, b, mod", "Geometric product modulo mod"),
    "op": ("a, b", "Outer (wedge) product: a ^ b (integer arithmetic)"),
    "op_mod": ("a, b, mod", "Outer product (mod applied post-hoc via Python)"),
    "ip": ("a, b", "Inner product: a | b (integer arithmetic)"),
    "ip_mod": ("a, b, mod", "Inner product (mod applied post-hoc via Python)"),
    "inv": ("a, mod", "Multiplicative inverse modulo mod"),
    "add": ("a, b", "Component-wise addition: a + b."),
    "sub": ("a, b", "Component-wise subtraction: a - b."),
    "neg": ("a", "Unary negation: -a."),
    "scale": ("a, s", "Scalar scaling: s * a."),
    "rev": ("a", "Reverse of a: reverses the order of basis vectors in each blade (negates grades 2, 3 mod 4)."),
    "vp": ("versor, b", "Versor product: versor * b * reverse(versor)."),
    "conj": (
        "a",
        "Clifford conjugate: rev(a) * (-1)^r, where r is the number of negative-metric basis vectors in each blade.",
    ),
    "grade_proj": ("a, grade", "Extract grade-k part <A>_k."),
    "scalar": ("a", "Return the scalar coefficient of a."),
    "complement": (
        "a",
        "Compute the unsigned complement: blade mask is bitwise XOR with pseudoscalar; "
        "complement(complement(A))=A for all dimensions and signatures.  This is a purely combinatorial "
        "operation, NOT the Clifford dual.  Use dual() for the geometrically correct dual.",
    ),
    "dual": (
        "a",
        "Compute the signed dual *A = A . I^{-1}. The dual-of-dual may introduce a sign depending on dimension "
        "and signature.  In G(3,0): *(a^b) = a x b (cross product).",
    ),
    "ldual": (
        "a",
        "Compute the left dual I . A (left multiplication by the pseudoscalar, no inverse needed).  In G(3,0): "
        "I.(a^b) = -(a x b).",
    ),
    "magnitude_sq": ("a", "Return sum of squared coefficients."),
    "magnitude": ("a", "Return sqrt(sum of squared coefficients)."),
    "is_zero": ("a", "Return True if all blades are zero."),
    "is_scalar": ("a", "Return True if only the scalar blade is non-zero."),
    "grades": ("a", "Return the list of grades present in this multivector (0..dim), sorted ascending."),
    "is_grade": ("a, grade", "Return True if all non-zero blades of the multivector are of the given grade."),
    "sp": ("a, b", "Scalar product (scalar part of geometric product)."),
    "project_to": ("a, b", "Restrict a to the blade set of b (retain only blades present in b)."),
    "gp_rev": (FLAGS_REV, "Geometric product with optional reverse on operands."),
    "gp_conj": (FLAGS_CONJ, "Geometric product with optional conjugate on operands."),
    "ip_rev": (FLAGS_REV, "Inner product with optional reverse on operands."),
    "ip_conj": (FLAGS_CONJ, "Inner product with optional conjugate on operands."),
    "op_rev": (FLAGS_REV, "Outer product with optional reverse on operands."),
    "op_conj": (FLAGS_CONJ, "Outer product with optional conjugate on operands."),
    "blade_inverse": ("a", "Compute the inverse of a blade: A^{-1} = reverse(A) / IP(A, reverse(A))."),
    "blade_pseudo_inverse": (
        "a",
        "Compute the pseudo-inverse of a blade: A^{-1} = conjugate(A) / IP(A, conjugate(A)).",
    ),
    "blade_factorize": ("a", "Factorize a blade into k normalized grade-1 vectors. Returns a list of DynMV."),
    "join": ("a, b", "Compute the join of two blades: the smallest-grade blade that contains both A and B."),
    "meet": ("a, b", "Compute the meet of two blades: the largest-grade blade contained in both A and B."),
    "blade_factorize_versor": ("a", "Factorize a versor into (scale, [factor_vectors])."),
    "blade_project": (
        "a, n",
        "Project a multivector onto a blade N_l: proj_N(A) = (A . N) N^-1, where N^-1 = conj(N) / IP(N, conj(N)).",
    ),
    "blade_project_vec": ("vec_a, n", "Project each multivector in vec_a onto blade n."),
    "blade_reject": ("a, n", "Compute the rejection from a blade N_l: rej_N(A) = A - proj_N(A)."),
    "blade_reject_vec": ("vec_a, n", "Compute the rejection of each multivector in vec_a from blade n."),
    "product_blade_mask_gp_a": (PREDICT_IDS, "Predict output blade ids of GP from A-mask and B-mask."),
    "product_blade_mask_ip_a": (PREDICT_IDS, "Predict output blade ids of IP from A-mask and B-mask."),
    "product_blade_mask_op_a": (PREDICT_IDS, "Predict output blade ids of OP from A-mask and B-mask."),
    "product_blade_mask_inv_gp": (PREDICT_INVERSE, "Predict maximal B-mask blade ids for A*X=C from A-mask and C-mask."),
    "product_blade_mask_inv_ip": (PREDICT_INVERSE, "Predict maximal B-mask blade ids for A|X=C from A-mask and C-mask."),
    "product_blade_mask_inv_op": (PREDICT_INVERSE, "Predict maximal B-mask blade ids for A^X=C from A-mask and C-mask."),
    "reduce": ("a, mod", "Apply half-space modular reduction: map all coefficients into [-mod/2, mod/2]."),
    "blade_mask": ("a, only_nonzero=True", "Return sorted list of blade ids present in a."),
    "product_blade_mask_gp": (PREDICT_MV, "Predict output blade ids of geometric product A*X (or X*A)."),
    "product_blade_mask_ip": (PREDICT_MV, "Predict output blade ids of inner product A|X (or X|A)."),
    "product_blade_mask_op": (PREDICT_MV, "Predict output blade ids of outer product A^X (or X^A)."),
    "to_matrix": ("a, blade_ids", "Extract coefficient column of a as a (n,1) numpy array."),
    "to_matrix_batch": ("mvs, blade_ids", "Extract coefficients of a list of MVs into an (n_blades, n_mvs) array."),
    "from_matrix": ("arr, blade_ids", "Reconstruct a DynMV from a (n,1) numpy array and blade_ids."),
    "from_matrix_batch": ("arr, blade_ids", "Reconstruct a list of DynMV from an (n_blades, n_mvs) array."),
    "product_matrix_gp": (PRODUCT_MATRIX, "Build geometric product matrix M: M*vec(X)=vec(A*X) (or X*A)."),
    "product_matrix_ip": (PRODUCT_MATRIX, "Build inner product matrix M: M*vec(X)=vec(A|X) (or X|A)."),
    "product_matrix_op": (PRODUCT_MATRIX, "Build outer product matrix M: M*vec(X)=vec(A^X) (or X^A)."),
    "product_matrix_gp_masked": (
        PRODUCT_MATRIX_MASKED,
        "Build geometric product matrix restricting which blades of A participate.",
    ),
    "product_matrix_ip_masked": (PRODUCT_MATRIX_MASKED, "Build inner product matrix restricting which blades of A participate."),
    "product_matrix_op_masked": (PRODUCT_MATRIX_MASKED, "Build outer product matrix restricting which blades of A participate."),
    "product_matrix_array_gp": (PRODUCT_MATRIX_ARRAY, "Build stacked geometric product matrix from list of MVs."),
    "product_matrix_array_ip": (PRODUCT_MATRIX_ARRAY, "Build stacked inner product matrix from list of MVs."),
    "product_matrix_array_op": (PRODUCT_MATRIX_ARRAY, "Build stacked outer product matrix from list of MVs."),
    "product_matrix_rev": ("mask_ids", "Build diagonal reverse product matrix: M[i,i] = +-1 by grade."),
    "product_matrix_conj": ("mask_ids", "Build diagonal conjugate product matrix: M[i,i] = +-1 by grade and signature."),
    "solve_mod": ("wA, wY, col_ids, row_ids, modulus", "Solve A*X = Y modulo modulus using Gaussian elimination."),
    "product_tensor_gp": (PRODUCT_TENSOR + "'gp'", "Build the 3D geometric-product tensor O[k,i,j] from blade masks."),
    "product_tensor_ip": (PRODUCT_TENSOR + "'ip'", "Build the 3D inner-product tensor O[k,i,j] from blade masks."),
    "product_tensor_op": (PRODUCT_TENSOR + "'op'", "Build the 3D outer-product tensor O[k,i,j] from blade masks."),
}

# Where the build's scalar type shows: int (NumPy int64) wherever the double
# builds have float (float64); `magnitude` alone stays float.
RETURNS = {"scalar": "int", "magnitude_sq": "int", "sp": "int", "magnitude": "float"}
INT_ARGUMENTS = {"scale": "s", "gp_mod": "mod", "op_mod": "mod", "ip_mod": "mod", "inv": "mod", "reduce": "mod",
                 "solve_mod": "modulus"}
ARRAY_RESULTS = [n for n in FUNCTIONS if n.startswith(("to_matrix", "product_matrix", "product_tensor"))]
ARRAY_ARGUMENTS = ["from_matrix", "from_matrix_batch"]

METHODS = {
    "__init__": "__init__(self: mvext_e3m0_whole.DynMV) -> None",
    "set": f"set(self: mvext_e3m0_whole.DynMV, blade_id: {INT}, value: {INT}) -> None",
    "get": f"get(self: mvext_e3m0_whole.DynMV, blade_id: {INT}) -> int",
    "to_dict": "to_dict(self: mvext_e3m0_whole.DynMV) -> dict[int, int]",
    "from_dict": f"from_dict(self: mvext_e3m0_whole.DynMV, coeffs: collections.abc.Mapping[{INT}, {INT}]) -> None",
    "blade_count": "blade_count(self: mvext_e3m0_whole.DynMV) -> int",
    "reset": "reset(self: mvext_e3m0_whole.DynMV) -> None",
    "prune": "prune(self: mvext_e3m0_whole.DynMV) -> None",
}


def split_head(fn):
    """({argument: type}, return type, docstring) from pybind11's signature line."""
    head, _, doc = fn.__doc__.partition("\n")
    params, _, result = head[head.index("(") + 1 :].rpartition(") -> ")
    types, depth, start = {}, 0, 0
    for i, ch in enumerate(params + ","):
        depth += ch in "[(" and 1 or ch in "])" and -1 or 0
        if ch == "," and depth == 0:
            name, _, rest = params[start:i].strip().partition(": ")
            types[name] = rest.split(" = ")[0]
            start = i + 1
    return types, result, doc.strip()


def test_attribute_order(whole):
    attrs = [k for k in vars(whole) if not (k.startswith("__") and k.endswith("__"))]
    assert attrs[:5] == ["VECTOR_SPACE_DIM", "ALGEBRA_DIM", "SIGNATURE", "PSEUDOSCALAR_ID", "DynMV"]
    assert attrs[5:] == list(FUNCTIONS)
    methods = [k for k in vars(whole.DynMV) if k in METHODS]
    assert methods == list(METHODS)


@pytest.mark.parametrize("name", METHODS)
def test_method_signatures_without_docstrings(whole, name):
    head, _, doc = getattr(whole.DynMV, name).__doc__.partition("\n")
    assert head == METHODS[name] and doc.strip() == ""


@pytest.mark.parametrize("name", FUNCTIONS)
def test_function_signature(whole, name):
    fn = getattr(whole, name)
    args, doc = FUNCTIONS[name]
    names, defaults, text = mvtest.signature(fn)
    want = [a.partition("=") for a in args.split(", ")]
    assert names == [a for a, _, _ in want]
    assert defaults == {a: d for a, eq, d in want if eq}
    assert text == doc

    types, result, _ = split_head(fn)
    shown = " ".join(list(types.values()) + [result]).lower()
    assert "float" not in shown or (name == "magnitude" and shown.count("float") == 1)
    if name in RETURNS:
        assert result == RETURNS[name]
    if name in INT_ARGUMENTS:
        assert types[INT_ARGUMENTS[name]] == INT
    if name in ARRAY_RESULTS:
        assert result == INT_ARRAY
    if name in ARRAY_ARGUMENTS:
        assert types["arr"] == "typing.Annotated[numpy.typing.ArrayLike, numpy.int64]"

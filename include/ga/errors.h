/*
 * Builds the library's error texts and the fixed list of places that can appear in them. `Fail`
 * throws a runtime error made from one site's "Function, line N: message" text. `Wrapped` runs a
 * body, catches any standard exception, and re-throws it with its own site's text added on a new
 * line. So each wrapping layer the failure passes through adds one line below the ones already
 * there. Sites are constexpr aggregates of string literals, so they can be shared between headers
 * without ownership concerns.
 */
#pragma once
// Library error texts: "Function, line N: message", chained innermost first
// by the wrapper of every function a failure passes through.
//
// Every site that can appear in a text is listed in ErrorSites below; the line
// numbers are part of the published texts and never come from __LINE__.

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace Vek::GA {

// Plain aggregate of two literals and a number; nothing is copied or owned, so every site can live
// as an inline constexpr constant.
struct ErrorSite {
    const char* function;
    unsigned line;
    const char* message;
};

inline std::string MakeErrorText(const char* function, unsigned line, const char* message) {
    return std::string(function) + ", line " + std::to_string(line) + ": " + message;
}

inline std::string MakeErrorText(const ErrorSite& site) {
    return MakeErrorText(site.function, site.line, site.message);
}

// Text for an id that names no blade of an algebra with algebraDim blades
// (the blade masks and the Python argument checks both raise it).
inline std::string BladeIdOutOfRangeText(std::uint32_t id, std::uint32_t algebraDim) {
    // Example: id 9 in an algebra of 8 blades gives "blade id 9 is outside the valid range 0..7".
    return "blade id " + std::to_string(id) + " is outside the valid range 0.." + std::to_string(algebraDim - 1);
}

// A direct failure at `site`.
[[noreturn]] inline void Fail(const ErrorSite& site) { throw std::runtime_error(MakeErrorText(site)); }

// Runs `body`; any standard exception leaving it is re-thrown as a runtime
// error carrying the caught text, a newline and the triple of `site`.
template <class Body>
decltype(auto) Wrapped(const ErrorSite& site, Body&& body) {
    // decltype(auto) passes the body's result straight through, so void bodies (ToMatrix,
    // ToMultivector) and value bodies share this wrapper.
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + "\n" + MakeErrorText(site));
    }
}

namespace ErrorSites {
// Multivector
inline constexpr ErrorSite GetValue{"GetValue", 266, "Invalid blade index"};
inline constexpr ErrorSite Divide{"operator/", 1255, "Error evaluating division of multivector by scalar"};

// Involutions and the versor product
inline constexpr ErrorSite GetReverse{"GetReverse", 355, "Error reversing multivector"};
inline constexpr ErrorSite GetConjugate{"GetConjugate", 389, "Error conjugating multivector"};
inline constexpr ErrorSite GetGradeProjection{"GetGradeProjection", 629, "Error getting grade projection"};
inline constexpr ErrorSite VersorProduct{"VersorProduct", 290, "Error calculating versor product"};

// Blade inverse, projection, rejection
inline constexpr ErrorSite InverseBladeZero{"InverseBlade", 70, "Blade is not invertible: IP(A, reverse(A)) is zero"};
inline constexpr ErrorSite InverseBlade{"InverseBlade", 79, "Error computing blade inverse"};
inline constexpr ErrorSite PseudoInverseBladeZero{"PseudoInverseBlade", 130,
                                                  "Blade is not pseudo-invertible: IP(A, conjugate(A)) is zero"};
inline constexpr ErrorSite PseudoInverseBlade{"PseudoInverseBlade", 139, "Error computing blade pseudo-inverse"};
inline constexpr ErrorSite ProjectGradeN{"operator()", 976, "N_l must have components of only one grade"};
inline constexpr ErrorSite ProjectGradeA{"operator()", 1002,
                                         "A_k contains a component whose grade is not in [1, grade(N_l)]"};
inline constexpr ErrorSite Project{"Project", 1012, "Error computing blade projection"};
inline constexpr ErrorSite ProjectUnsafe{"ProjectUnsafe", 887, "Error computing blade projection"};
inline constexpr ErrorSite ProjectList{"Project", 1046, "Error computing blade projection"};
inline constexpr ErrorSite Reject{"Reject", 1148, "Error computing blade rejection"};
inline constexpr ErrorSite RejectList{"Reject", 1180, "Error computing blade rejection"};

// Blade factorization, join, meet, versor factorization
inline constexpr ErrorSite FactorizeGrade{"operator()", 200,
                                          "All non-zero components of the blade must be of the same grade"};
// Raised when SingleGrade finds no entry counting as nonzero, so an all-zero or empty multivector
// lands here too, not only a scalar.
inline constexpr ErrorSite FactorizeScalar{"FactorizeBlade", 208, "Blade must have grade >= 1"};
// NullSpaceFactor raises this when every column became a pivot, or when the solved vector's sum of
// squares counts as zero.
inline constexpr ErrorSite FactorizeNoFactor{"FactorizeBlade", 413, "Cannot factorize blade: no factor vector found"};
// Raised when the contracted vector is null and its scalar product with every basis vector counts
// as zero.
inline constexpr ErrorSite FactorizeNoPartner{"FactorizeBlade", 446,
                                              "Cannot factorize blade: factor has no non-null partner vector"};
// Checked once after the loop: the final remainder is empty or has magnitude exactly 0.
inline constexpr ErrorSite FactorizeZeroRemainder{"FactorizeBlade", 471,
                                                  "Remaining factor has zero magnitude after peeling off factors"};
// Join calls FactorizeBlade inside its own wrapper, so a factorization failure during a join
// carries this frame followed by the Join frame.
inline constexpr ErrorSite FactorizeBlade{"FactorizeBlade", 481, "Error factorizing blade"};
// Reached when one operand has no entry counting as nonzero and the other's magnitude is exactly
// 0. This includes the case where both operands are zero.
inline constexpr ErrorSite JoinZeroSingle{"Join", 554, "Join result has zero magnitude"};
// Reached after the wedge loop when the widened blade is empty or has magnitude exactly 0.
inline constexpr ErrorSite JoinZero{"Join", 605, "Join result has zero magnitude"};
inline constexpr ErrorSite Join{"Join", 624, "Error computing blade join"};
// Meet runs Join on the duals, so a failure there shows the Join lines above Meet's frame. This
// site only covers a zero dual of the join.
inline constexpr ErrorSite MeetZero{"Meet", 675, "Meet result has zero magnitude"};
inline constexpr ErrorSite Meet{"Meet", 682, "Error computing blade meet"};
// The pass bound of FactorizeVersor (versor.h) was reached: the input is not a versor.
inline constexpr ErrorSite FactorizeVersorPasses{"FactorizeVersor", 795,
                                                 "Not a versor: factorization did not finish in 64 passes"};
inline constexpr ErrorSite FactorizeVersor{"FactorizeVersor", 806, "Error factorizing versor"};

// Dense matrix and stride iterators
inline constexpr ErrorSite StrideIteratorZero{"CStrideIterator", 71, "Stride must not be zero."};
inline constexpr ErrorSite StrideIteratorConstZero{"CStrideIteratorConst", 243, "Stride must not be zero."};
inline constexpr ErrorSite ResizeDimension{"Resize", 228, "Can only resize to array of same dimension"};
inline constexpr ErrorSite BeginPosition{"Begin", 629, "Position array is not of correct size"};
inline constexpr ErrorSite SetSize{"SetSize", 148, "Error resizing matrix"};
inline constexpr ErrorSite Resize{"Resize", 124, "Error resizing matrix:"};

// Blade masks and matrix conversion
inline constexpr ErrorSite GetIndex{"GetIndex", 188, "Corrupted CBladeMask instance"};
// Its message matches the ToMultivector frame below; only the function name tells the two
// conversions apart.
inline constexpr ErrorSite ToMatrix{"ToMatrix", 162, "Error converting multivector to matrix"};
// Checked before any entry is written: the matrix row count must equal the mask size, so a failure
// here leaves A untouched.
inline constexpr ErrorSite ToMultivectorMask{"ToMultivector", 199, "Incompatible blade mask"};
// Raised from the per-id lambda inside ToMultivector, hence the reported function name; it fires
// when a mask position reaches the row count.
inline constexpr ErrorSite ToMultivectorRow{"operator()", 206, "Invalid blade mask"};
inline constexpr ErrorSite ToMultivector{"ToMultivector", 216, "Error converting multivector to matrix"};

// Product matrices and involution matrices
inline constexpr ErrorSite ProductMatrixEmptyList{"_EvalProductMatrix", 331, "List of multivectors is empty"};
inline constexpr ErrorSite ProductMatrixSingle{"_EvalProductMatrix", 275, "Error evaluating product matrix"};
inline constexpr ErrorSite ProductMatrixStacked{"_EvalProductMatrix", 342, "Error evaluating product matrix"};
inline constexpr ErrorSite ProductMatrixMasked{"_EvalProductMatrix", 408, "Error evaluating product matrix"};
inline constexpr ErrorSite ProductMatrixGP{"EvalProductMatrix_GP", 622,
                                           "Error evaluating product matrix geometric product"};
inline constexpr ErrorSite ProductMatrixArrayGP{"EvalProductMatrixArray_GP", 661,
                                                "Error evaluating product matrix from geometric product"};
inline constexpr ErrorSite ProductMatrixMaskedGP{"EvalProductMatrix_GP", 703,
                                                 "Error evaluating product matrix from geometric product"};
inline constexpr ErrorSite ProductMatrixIP{"EvalProductMatrix_IP", 743,
                                           "Error evaluating product matrix from inner product"};
inline constexpr ErrorSite ProductMatrixArrayIP{"EvalProductMatrixArray_IP", 781,
                                                "Error evaluating product matrix from inner product"};
inline constexpr ErrorSite ProductMatrixMaskedIP{"EvalProductMatrix_IP", 822,
                                                 "Error evaluating product matrix from inner product"};
inline constexpr ErrorSite ProductMatrixOP{"EvalProductMatrix_OP", 862,
                                           "Error evaluating product matrix from outer product"};
inline constexpr ErrorSite ProductMatrixArrayOP{"EvalProductMatrixArray_OP", 900,
                                                "Error evaluating product matrix from outer product"};
inline constexpr ErrorSite ProductMatrixMaskedOP{"EvalProductMatrix_OP", 941,
                                                 "Error evaluating product matrix from outer product"};
inline constexpr ErrorSite ProductMatrixReverse{"EvalProductMatrix_Reverse", 980,
                                                "Error evaluating reverse product matrix"};
inline constexpr ErrorSite ProductMatrixConjugate{"EvalProductMatrix_Conjugate", 1020,
                                                  "Error evaluating conjugate product matrix"};

// Solvers and the general inverse
inline constexpr ErrorSite GaussRows{"GaussElimination", 93, "Row dimensions of the two matrices given differ."};
// TriangularBackSub rejects a matrix with more columns than rows.
inline constexpr ErrorSite BackSubColumns{"TriangularBackSub", 258, "Column dimension higher than row dimension."};
// SortRows needs exactly one row index per matrix row.
inline constexpr ErrorSite SortRowsSize{"SortRows", 350, "Row index list size is not equal to matrix row count."};
inline constexpr ErrorSite Inverse{"Inverse", 149, "Error in multivector inverse calculation."};
}  // namespace ErrorSites

}  // namespace Vek::GA

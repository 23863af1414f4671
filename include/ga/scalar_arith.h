#pragma once
// Scalar arithmetic of the library. Floating point is plain IEEE arithmetic;
// 64-bit integers wrap in two's complement (computed in unsigned 64-bit, so
// overflow is defined behaviour).
//
// When both operands of a double sum or product are NaN, x86 returns the first
// operand of the instruction, and for a commutative operation the compiler
// picks that order. Add and Mul therefore pin the left operand first, so the
// NaN a result carries does not depend on how a call site was compiled.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace Vek::GA::detail {

// a + b and a * b with a as the first source operand of the instruction (on
// x86-64; plain arithmetic elsewhere). AVX code gets the VEX forms, since
// legacy SSE instructions among VEX ones cost state transitions.
inline double AddLeftFirst(double a, double b) {
#if defined(__x86_64__) && defined(__AVX__)
    double sum;
    __asm__("vaddsd %2, %1, %0" : "=x"(sum) : "x"(a), "x"(b));
    return sum;
#elif defined(__x86_64__)
    __asm__("addsd %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a + b;
#endif
}

inline double MulLeftFirst(double a, double b) {
#if defined(__x86_64__) && defined(__AVX__)
    double product;
    __asm__("vmulsd %2, %1, %0" : "=x"(product) : "x"(a), "x"(b));
    return product;
#elif defined(__x86_64__)
    __asm__("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a * b;
#endif
}

}  // namespace Vek::GA::detail

namespace Vek::GA::Arith {

template <class T>
inline constexpr bool kWraps = std::is_integral_v<T> && std::is_signed_v<T>;

template <class T>
using Unsigned = std::make_unsigned_t<T>;

template <class T>
constexpr T Add(T a, T b) {
    if constexpr (kWraps<T>) {
        return static_cast<T>(static_cast<Unsigned<T>>(a) + static_cast<Unsigned<T>>(b));
    } else {
        if constexpr (std::is_same_v<T, double>) {
            if (!std::is_constant_evaluated()) return detail::AddLeftFirst(a, b);
        }
        return a + b;
    }
}

template <class T>
constexpr T Sub(T a, T b) {
    if constexpr (kWraps<T>)
        return static_cast<T>(static_cast<Unsigned<T>>(a) - static_cast<Unsigned<T>>(b));
    else
        return a - b;
}

template <class T>
constexpr T Mul(T a, T b) {
    if constexpr (kWraps<T>) {
        return static_cast<T>(static_cast<Unsigned<T>>(a) * static_cast<Unsigned<T>>(b));
    } else {
        if constexpr (std::is_same_v<T, double>) {
            if (!std::is_constant_evaluated()) return detail::MulLeftFirst(a, b);
        }
        return a * b;
    }
}

template <class T>
constexpr T Neg(T a) {
    if constexpr (kWraps<T>)
        return static_cast<T>(Unsigned<T>(0) - static_cast<Unsigned<T>>(a));
    else
        return -a;
}

// Truncating division. An integer zero divisor throws std::domain_error; the
// most negative value divided by -1 wraps to itself.
template <class T>
T Div(T a, T b) {
    if constexpr (kWraps<T>) {
        if (b == 0) throw std::domain_error("integer division by zero");
        if (b == -1) return Neg(a);
        return a / b;
    } else {
        return a / b;
    }
}

// Sign bit (0 keep, 1 negate) applied to a value.
template <class T>
constexpr T ApplySign(int sign, T a) {
    return sign ? Neg(a) : a;
}

}  // namespace Vek::GA::Arith

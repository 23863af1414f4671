#pragma once
// Zero tolerance of a scalar type and the exported print formats.

#include <string>
#include <type_traits>

// `used` makes every module emit (and so export) these inline functions.
#define VEK_EXPORT __attribute__((visibility("default"), used))

namespace Vek {

template <class T>
constexpr T DefaultPrecision() {
    if constexpr (std::is_floating_point_v<T>)
        return T(1e-12);
    else
        return T(0);
}

template <class T>
class CValuePrecision {
public:
    T precision = DefaultPrecision<T>();

    // A value counts as zero inside [-precision, precision]; NaN never does.
    bool IsZero(const T& c) const { return -precision <= c && c <= precision; }
};

template <class T>
std::string ValueFormatString();

template <>
inline VEK_EXPORT std::string ValueFormatString<int>() {
    return "%d";
}
template <>
inline VEK_EXPORT std::string ValueFormatString<unsigned int>() {
    return "%u";
}
template <>
inline VEK_EXPORT std::string ValueFormatString<float>() {
    return "%g";
}
template <>
inline VEK_EXPORT std::string ValueFormatString<double>() {
    return "%g";
}
template <>
inline VEK_EXPORT std::string ValueFormatString<long>() {
    return "%ld";
}
template <>
inline VEK_EXPORT std::string ValueFormatString<unsigned long>() {
    return "%lu";
}

}  // namespace Vek

#undef VEK_EXPORT

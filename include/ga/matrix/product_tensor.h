#pragma once
// The product tensor O[k, i, j]: the coefficient of the k-th C blade in the
// product of the i-th A blade with the j-th B blade, after the chosen
// involutions.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ga/detail/pair_tables.h"
#include "ga/errors.h"
#include "ga/matrix/blade_mask.h"
#include "ga/matrix/matrix.h"
#include "ga/product_rules.h"

namespace Vek::GA {

enum class EProductKind : int { GP, IP, OP };

inline EProductKind ParseProductKind(const std::string& name) {
    if (name == "gp") return EProductKind::GP;
    if (name == "ip") return EProductKind::IP;
    if (name == "op") return EProductKind::OP;
    throw std::runtime_error("Unknown product: " + name);
}

namespace detail {

template <class Pair, class T, class Blade>
void FillProductTensor(CMatrix<T>& O, const CBladeMask<Blade>& aMask, const CBladeMask<Blade>& bMask,
                       const CBladeMask<Blade>& cMask, bool leftToRight, EInvolution leftInv, EInvolution rightInv,
                       EInvolution outInv) {
    const std::uint64_t sliceStride = O.strides[0];
    const std::uint64_t rowStride = O.strides[1];
    aMask.ForEach([&](std::uint32_t alpha, std::uint32_t i) {
        const int sA = InvolutionSign<Blade>(leftInv, alpha);
        bMask.ForEach([&](std::uint32_t beta, std::uint32_t j) {
            // The rules are symmetric, so the pair test ignores the order.
            if (!Pair::Passes(alpha, beta)) return;
            const std::uint32_t gamma = alpha ^ beta;
            std::uint32_t k = 0;
            if (!cMask.GetIndex(k, gamma)) return;
            // The involutions stay with their operands whichever side they are on.
            const int s = ProductSign<Blade>(alpha, beta, leftToRight) ^ sA ^ InvolutionSign<Blade>(rightInv, beta) ^
                          InvolutionSign<Blade>(outInv, gamma);
            O.data[k * sliceStride + i * rowStride + j] = s ? T(-1) : T(1);
        });
    });
}

}  // namespace detail

// O gets shape (C blades, A blades, B blades) and the returned extents; with
// any extent 0 O is empty and holds no extents, so the caller shapes its
// result from the returned ones. Names are parsed left, right, output, then
// the product, and the first unknown one is reported.
template <class Blade, class T>
std::array<std::uint32_t, 3> EvalProductTensor(CMatrix<T>& O, const std::vector<std::uint32_t>& aIds,
                                               const std::vector<std::uint32_t>& bIds,
                                               const std::vector<std::uint32_t>& cIds, bool leftToRight,
                                               const std::string& leftName, const std::string& rightName,
                                               const std::string& outName, const std::string& productName) {
    const auto aMask = CBladeMask<Blade>::FromIds(aIds);
    const auto bMask = CBladeMask<Blade>::FromIds(bIds);
    const auto cMask = CBladeMask<Blade>::FromIds(cIds);
    // Strict: unlike the product matrices, a misspelt name is an error here.
    const EInvolution leftInv = ParseInvolution(leftName, EUnknownInvolution::Fail);
    const EInvolution rightInv = ParseInvolution(rightName, EUnknownInvolution::Fail);
    const EInvolution outInv = ParseInvolution(outName, EUnknownInvolution::Fail);
    const EProductKind kind = ParseProductKind(productName);

    const std::array<std::uint32_t, 3> extents{cMask.Size(), aMask.Size(), bMask.Size()};
    O.SetSize(extents[0], extents[1], extents[2]);
    if (O.count == 0) return extents;
    detail::FillZero(O);
    switch (kind) {
        case EProductKind::GP:
            detail::FillProductTensor<detail::GeometricPair>(O, aMask, bMask, cMask, leftToRight, leftInv, rightInv,
                                                             outInv);
            break;
        case EProductKind::IP:
            detail::FillProductTensor<detail::InnerPair>(O, aMask, bMask, cMask, leftToRight, leftInv, rightInv,
                                                         outInv);
            break;
        case EProductKind::OP:
            detail::FillProductTensor<detail::OuterPair>(O, aMask, bMask, cMask, leftToRight, leftInv, rightInv,
                                                         outInv);
            break;
    }
    return extents;
}

}  // namespace Vek::GA

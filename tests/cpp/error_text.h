#pragma once
// The text of the runtime error a call throws, to compare with the expected
// one. A call that throws none fails the test.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

template <class F>
std::string ErrorText(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no runtime_error thrown";
    return {};
}

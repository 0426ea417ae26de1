#pragma once

#include "core/Errors.h"

#include <functional>
#include <string>

// The message of the program error that f throws, or "no error".
inline std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const zendral::core::ZendralError& e) {
        return e.what();
    }
    return "no error";
}

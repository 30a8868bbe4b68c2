#pragma once
// Emscripten 3.1.6's C++ library has <bit> without std::bit_cast, which the kernel's
// tests use; clang's builtin does the same. Included before every file of the kernel's
// tests for node (tests/web/CMakeLists.txt).

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#pragma once
// VANTOREL_CHECK(condition): a programming error at an edge of a module (a wrong
// argument no user input can cause, such as body number 0) stops the program with the
// condition, file and line. Unlike assert it is never compiled out: the release,
// sanitizer and fuzz builds all define NDEBUG and still check.

namespace vantorel {

[[noreturn]] void checkFailed(const char* condition, const char* file, int line);

}  // namespace vantorel

#define VANTOREL_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::vantorel::checkFailed(#condition, __FILE__, __LINE__))

#pragma once
// The outcome of an operation that can fail with a reason the user is told: either a
// value, or the reason why there is none. There is no default: every Result is built
// from a value (success) or from failure("why") (failure).
//
//   Result<int> r = openSomething();
//   if (!r.ok) report(r.reason);
//   else use(r.value);

#include <string>
#include <utility>

namespace vantorel {

// The value of an operation that only succeeds or fails.
struct Done {};

struct Failure {
    std::string reason;
};

inline Failure failure(std::string reason) { return Failure{std::move(reason)}; }

template <class T = Done>
struct Result {
    Result(T v) : ok(true), value(std::move(v)) {}
    Result(Failure f) : reason(std::move(f.reason)) {}
    // A failure that keeps what was done before it (a reader's part of a file).
    Result(Failure f, T partial) : reason(std::move(f.reason)), value(std::move(partial)) {}

    bool ok = false;
    std::string reason;  // why, when not ok, e.g. "Permission denied"; empty when ok
    T value{};           // when ok; after a failure a default or the part done
};

}  // namespace vantorel

// The browser build's sin, cos and atan: SLEEF, which the desktop program uses, has
// no WebAssembly build here, so the C library's (emscripten's, from musl) stand in.
// They are not the same functions: tests/web/simulate.test.mjs counts every value in
// which the two builds' results part.

#include <cmath>

#include "kernel/lanes.h"

namespace vantorel::lanes {

double atan(double x) { return std::atan(x); }

SinCos<double> sinCos(double x) { return {std::sin(x), std::cos(x)}; }

}  // namespace vantorel::lanes

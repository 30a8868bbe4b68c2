#pragma once
// Helpers the kernel's source files share; not for use outside src/sim.

#include <cstddef>

#include "model/model.h"

namespace vantorel::detail {

// Widens a stored single for the arithmetic of one step.
constexpr double wide(float v) { return v; }

struct PolarTarget {
    float x;
    float y;
};

// polarStep without the shared output: the target is returned, so callers that must
// not touch ProgramState (the gravity pass) can use it.
PolarTarget polarTarget(float pi, float x0, float y0, float headingRadians, float length);

}  // namespace vantorel::detail

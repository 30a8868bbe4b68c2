/*
 * Instantiates the lane_math.h templates at V = double, one lane wide.
 */
#include "kernel/lanes.h"

#include "kernel/lane_math.h"

namespace vantorel::lanes {

// Without the math:: qualifier this would call itself forever.
double atan(double x) { return math::atan(x); }

SinCos<double> sinCos(double x) { return math::sinCos(x); }

}  // namespace vantorel::lanes

#pragma once
// Systems that reach every corner of the gravity pass, and a comparison of body tables
// that names the first body and field that differ.

#include <cstdint>
#include <string>

#include "model/model.h"

namespace vantorel::testing {

// A system of n bodies drawn from `seed`: coincident bodies, bodies on one row or one
// column, pulls that cancel the velocity, huge, zero, negative and subnormal-pull masses,
// NaN and infinite partners, headings on the quadrant boundaries and outside (0, 360].
// The state is the start-up state with the scale drawn too.
Model hardSystem(std::uint64_t seed, std::size_t n);

// "" when both tables hold the same bits in every field of every body (any NaN matches
// any NaN: arithmetic fixes no NaN's sign or payload, and every output shows them
// alike); else which body and field differ first, with both values.
std::string firstDifference(const BodyTable& expected, const BodyTable& actual);

// The same for two floats, named `what`.
std::string floatDifference(const std::string& what, float expected, float actual);

}  // namespace vantorel::testing

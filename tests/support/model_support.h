#pragma once
// Helpers shared by the tests of the model and every layer above it: how GoogleTest
// shows the model's values, beside the helpers every test has.

#include <ostream>

#include "model/model.h"
#include "support/test_support.h"

namespace vantorel {

// How GoogleTest shows a body or a view box that differs from the one expected.
void PrintTo(const Body& body, std::ostream* out);
void PrintTo(const ViewBox& box, std::ostream* out);

}  // namespace vantorel

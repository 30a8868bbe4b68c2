#pragma once
// Helpers shared by the tests of the model and every layer above it: how GoogleTest
// shows the model's values and a model made from a list of bodies, beside the helpers
// every test has.

#include <ostream>
#include <vector>

#include "model/model.h"
#include "support/test_support.h"

namespace vantorel {

// How GoogleTest shows a body or a view box that differs from the one expected.
void PrintTo(const Body& body, std::ostream* out);
void PrintTo(const ViewBox& box, std::ostream* out);

namespace testing {

// A model with the start-up settings at `scale`, holding `bodies` as bodies 1, 2, ...
// (bodyCount their number), made as New makes a table: the snapshot has an entry for
// each of them, all zero until a capture.
Model systemOf(const std::vector<Body>& bodies, float scale);

}  // namespace testing

}  // namespace vantorel

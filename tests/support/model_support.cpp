/*
 * Prints bodies and view boxes as labelled values for test failures, and builds a model from a
 * list of bodies.
 */
#include "support/model_support.h"

namespace vantorel {

void PrintTo(const Body& b, std::ostream* out) {
    *out << "{x " << b.x << ", y " << b.y << ", speed " << b.speed << ", heading " << b.heading << ", radius "
         << b.radius << ", mass " << b.mass << '}';
}

void PrintTo(const ViewBox& v, std::ostream* out) {
    *out << "{left " << v.boxLeft << ", right " << v.boxRight << ", top " << v.boxTop << ", bottom " << v.boxBottom
         << ", shift " << v.shiftX << ' ' << v.shiftY << '}';
}

namespace testing {

Model systemOf(const std::vector<Body>& bodies, float scale) {
    Model model;
    // The start values go in first, so that the scale and count set next are kept; the count must
    // stand before create() makes the table that setBody fills, numbered from 1.
    model.setStartValues();
    model.state.scale = scale;
    model.bodyCount = static_cast<float>(bodies.size());
    model.create();
    for (std::size_t k = 0; k < bodies.size(); ++k) model.bodies.setBody(k + 1, bodies[k]);
    return model;
}

}  // namespace testing

}  // namespace vantorel

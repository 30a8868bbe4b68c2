/*
 * Holds the system in memory: six parallel arrays for the bodies, a second set for the state Reset
 * returns to, and the settings. Float counts and body numbers become array sizes and positions
 * through walkLength and selectBody, which also deal with fractions, NaN and infinity.
 */
#include "model/model.h"

#include <algorithm>
#include <cmath>

#include "platform/check.h"

namespace vantorel {

std::size_t walkLength(float count) {
    if (!(count >= 1.0f)) return 0;  // also NaN
    // The clamp comes before the cast, since converting an infinite float to an integer is
    // undefined. A count of 3.7 gives 3.
    if (count > maxBodyCount) count = maxBodyCount;
    return static_cast<std::size_t>(std::floor(count));
}

std::size_t walkBound(const Model& model) { return std::min(walkLength(model.bodyCount), model.bodies.length()); }

std::size_t selectBody(float number, std::size_t length) {
    if (!std::isfinite(number)) return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(number));
    // 2.5 has become 2 and 3.5 has become 4; 0.5 has become 0, which means no body.
    if (rounded < 1.0 || rounded > static_cast<double>(length)) return 0;
    return static_cast<std::size_t>(rounded);
}

void BodyTable::reallocate(std::size_t n) {
    for (auto* field : {&x, &y, &speed, &heading, &radius, &mass}) {
        // Swapping in a new vector also gives back the old storage, which assign could keep.
        std::vector<float>(n, 0.0f).swap(*field);
    }
}

void BodyTable::release() {
    for (auto* field : {&x, &y, &speed, &heading, &radius, &mass}) {
        std::vector<float>().swap(*field);
    }
}

Body BodyTable::body(std::size_t number) const {
    VANTOREL_CHECK(number >= 1 && number <= length());
    const std::size_t k = number - 1;
    return Body{x[k], y[k], speed[k], heading[k], radius[k], mass[k]};
}

void BodyTable::setBody(std::size_t number, const Body& b) {
    VANTOREL_CHECK(number >= 1 && number <= length());
    const std::size_t k = number - 1;
    x[k] = b.x;
    y[k] = b.y;
    speed[k] = b.speed;
    heading[k] = b.heading;
    radius[k] = b.radius;
    mass[k] = b.mass;
}

void Model::setStartValues() {
    state.PI = 3.1415927f;
    state.G = 6.67e-11f;
    state.scale = 1;
    state.zoomFactor = 1;
    state.bodyColour = 7;
    state.fieldLineColour = 2;
    state.tracerColour = 1;
}

void Model::create() {
    const std::size_t n = walkLength(bodyCount);
    bodies.reallocate(n);
    snapshot.reallocate(n);
    snapshotCount = bodyCount;
    tableExists = true;
}

void Model::reallocateTable(float count) {
    bodies.reallocate(walkLength(count));
    tableExists = true;
}

void Model::reallocateSnapshot(float count) { snapshot.reallocate(walkLength(count)); }

void Model::capture(std::size_t number) {
    // A number out of range is an ordinary case here, so it is tested before body and setBody,
    // whose checks would fail.
    if (number < 1 || number > snapshot.length() || number > bodies.length()) return;
    snapshot.setBody(number, bodies.body(number));
}

void Model::clearAll() {
    bodies.release();
    snapshot.release();
    bodyCount = 0;
    snapshotCount = 0;
    tableExists = false;
    state = ProgramState{};
}

}  // namespace vantorel

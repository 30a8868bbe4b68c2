/*
 * Turns the model's state into CSV text. The header and the rows are written apart, so rows for
 * several ticks can follow one header.
 */
#include "model/state_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantorel {

std::string csvNumber(float value) {
    if (std::isnan(value)) return "nan";  // whatever its sign bit: never "-nan"
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[32];
    // Example: 0.1f is written as 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

void writeStateHeader(std::ostream& out) { out << "tick,scale,body,x,y,speed,heading,radius,mass\n"; }

void writeStateRows(const Model& model, std::ostream& out) {
    const BodyTable& b = model.bodies;
    const std::size_t n = walkBound(model);
    // Tick and scale are the same on each row, so they are formatted once.
    const std::string prefix = csvNumber(model.state.tickCount) + ',' + csvNumber(model.state.scale) + ',';
    for (std::size_t k = 0; k < n; ++k) {
        // Bodies are numbered from 1, while the columns start at index 0.
        out << prefix << k + 1 << ',' << csvNumber(b.x[k]) << ',' << csvNumber(b.y[k]) << ',' << csvNumber(b.speed[k])
            << ',' << csvNumber(b.heading[k]) << ',' << csvNumber(b.radius[k]) << ',' << csvNumber(b.mass[k]) << '\n';
    }
}

}  // namespace vantorel

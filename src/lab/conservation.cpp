#include "lab/conservation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "kernel/lanes.h"
#include "kernel/work_team.h"

namespace vantorel {

namespace {

// Rows of the pair sum handled as one block. Fixed, so that the order in which the
// terms are added never depends on how many threads share the blocks.
constexpr std::size_t pairBlockRows = 64;

std::optional<double> finiteOrAbsent(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

bool usableScale(float scale) { return std::isfinite(scale) && scale > 0; }

struct BlockSum {
    double sum = 0;           // sum of m_i m_j / r_ij over the block's pairs
    bool coincident = false;  // a pair of non-zero masses at distance 0
};

// Pairs (i, j), i in [first, last), j > i, in increasing i then j.
BlockSum pairBlock(const std::vector<SiBody>& b, std::size_t first, std::size_t last) {
    BlockSum block;
    for (std::size_t i = first; i < last; ++i) {
        for (std::size_t j = i + 1; j < b.size(); ++j) {
            const double product = b[i].mass * b[j].mass;
            if (product == 0) continue;
            const double dx = b[j].x - b[i].x;
            const double dy = b[j].y - b[i].y;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r == 0) {
                block.coincident = true;
                continue;
            }
            block.sum += product / r;
        }
    }
    return block;
}

// -G sum over i<j of m_i m_j / r_ij, or absent for coincident bodies.
std::optional<double> potentialEnergy(const std::vector<SiBody>& b, double G, WorkTeam* team,
                                      const std::atomic<bool>* stop) {
    const std::size_t blocks = (b.size() + pairBlockRows - 1) / pairBlockRows;
    std::vector<BlockSum> sums(blocks);
    auto block = [&](std::size_t k) {
        if (stop && stop->load(std::memory_order_relaxed)) return;
        sums[k] = pairBlock(b, k * pairBlockRows, std::min(b.size(), (k + 1) * pairBlockRows));
    };
    if (team) {
        team->run(blocks, block);
    } else {
        for (std::size_t k = 0; k < blocks; ++k) block(k);
    }

    double sum = 0;
    for (const BlockSum& block : sums) {
        if (block.coincident) return std::nullopt;
        sum += block.sum;
    }
    return finiteOrAbsent(-G * sum);
}

}  // namespace

std::optional<double> tickSeconds(float scale) {
    if (!usableScale(scale)) return std::nullopt;
    return 1.0 / std::sqrt(static_cast<double>(scale));
}

double metresFromPixels(float pixels, float centre, float scale, double shiftMetres) {
    return centre + (static_cast<double>(pixels) - centre) / scale - shiftMetres;
}

Velocity velocityFromPolar(float speed, float heading, float scale) {
    if (!std::isfinite(heading)) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        return {none, none};
    }
    // Reduce to a quadrant and an angle a in [0, 90) so that headings on the axes give
    // exact zeros: vx = v sin h, vy = -v cos h with h = 90 q + a.
    double h = std::fmod(static_cast<double>(heading), 360.0);
    if (h < 0) h += 360.0;
    if (h >= 360.0) h -= 360.0;                       // fmod of a tiny negative can round up to 360
    const int quadrant = static_cast<int>(h / 90.0);  // h is in [0, 360): 0..3
    const double a = (h - 90.0 * quadrant) * std::numbers::pi / 180.0;
    const lanes::SinCos<double> sc = lanes::sinCos(a);  // the kernel's own, as the ticks use
    const double s = sc.sin, c = sc.cos;
    const double v = static_cast<double>(speed) / std::sqrt(static_cast<double>(scale));
    // clang-format off
    switch (quadrant) {
        case 0: return {v * s, -v * c};
        case 1: return {v * c, v * s};
        case 2: return {-v * s, v * c};
        default: return {-v * c, -v * s};
    }
    // clang-format on
}

std::optional<SiBody> siBody(const Body& b, float scale, const ViewShift& shift) {
    if (!usableScale(scale)) return std::nullopt;
    for (float v : {b.x, b.y, b.speed, b.heading, b.mass}) {
        if (!std::isfinite(v)) return std::nullopt;
    }
    const Velocity v = velocityFromPolar(b.speed, b.heading, scale);
    return SiBody{
        .x = metresFromPixels(b.x, 320, scale, shift.x),
        .y = metresFromPixels(b.y, 240, scale, shift.y),
        .vx = v.vx,
        .vy = v.vy,
        .mass = b.mass,
    };
}

SiSystem siSystem(const BodyTable& table, std::size_t count, float scale, const ViewShift& shift) {
    SiSystem system;
    const std::size_t n = std::min(count, table.length());
    system.bodies.reserve(n);
    for (std::size_t k = 1; k <= n; ++k) {
        if (const std::optional<SiBody> b = siBody(table.body(k), scale, shift)) {
            system.bodies.push_back(*b);
        } else {
            ++system.leftOut;
        }
    }
    return system;
}

ConservationSums conservationSums(const SiSystem& system, double G, WorkTeam* team, const std::atomic<bool>* stop) {
    const std::vector<SiBody>& b = system.bodies;
    ConservationSums sums;
    sums.counted = b.size();
    sums.leftOut = system.leftOut;

    double kinetic = 0, px = 0, py = 0, mass = 0, mx = 0, my = 0;
    for (const SiBody& body : b) {
        kinetic += 0.5 * body.mass * (body.vx * body.vx + body.vy * body.vy);
        px += body.mass * body.vx;
        py += body.mass * body.vy;
        mass += body.mass;
        mx += body.mass * body.x;
        my += body.mass * body.y;
    }
    sums.kinetic = finiteOrAbsent(kinetic);
    sums.px = finiteOrAbsent(px);
    sums.py = finiteOrAbsent(py);
    sums.potential = potentialEnergy(b, G, team, stop);
    if (sums.kinetic && sums.potential) sums.total = finiteOrAbsent(*sums.kinetic + *sums.potential);

    // About the centre of mass, with velocities relative to its motion: the same
    // figure as sum m (r - R) x v when every mass is counted, but with less cancellation.
    if (mass > 0) {
        const double X = mx / mass, Y = my / mass, VX = px / mass, VY = py / mass;
        double L = 0;
        for (const SiBody& body : b) {
            L += body.mass * ((body.x - X) * (body.vy - VY) - (body.y - Y) * (body.vx - VX));
        }
        sums.angularMomentum = finiteOrAbsent(L);
    }
    return sums;
}

ConservationSums conservationSums(const Model& model, WorkTeam* team) {
    if (!usableScale(model.state.scale)) {
        // Nothing converts to SI units: every figure is absent, not zero.
        ConservationSums none;
        none.leftOut = walkBound(model);
        return none;
    }
    const SiSystem system = siSystem(model.bodies, walkLength(model.bodyCount), model.state.scale);
    return conservationSums(system, model.state.G, team);
}

std::optional<double> energyDrift(std::optional<double> energy, std::optional<double> initial) {
    if (!energy || !initial || *initial == 0) return std::nullopt;
    return finiteOrAbsent((*energy - *initial) / std::abs(*initial));
}

std::optional<double> EnergyBase::drift(const ConservationSums& now) {
    if (now.leftOut != leftOut_) lost_ = true;
    if (lost_) return std::nullopt;
    return energyDrift(now.total, energy_);
}

}  // namespace vantorel

/*
 * Integrates bodies under their mutual gravity with Yoshida's fourth-order symplectic scheme. For
 * each tick, advanceTick has substepsForTick judge from the current state how finely to cut it,
 * then runs yoshidaStep over that many equal steps, times the refinement. Each step updates the
 * bodies in place.
 */
#include "lab/reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// w1 is about 1.3512 and w0 about -1.7024, so 2 w1 + w0 = 1 and the drifts, like the kicks, add up
// to one whole step. The middle ones run backwards in time, which cancels the leading error.
const double cubeRootOf2 = std::cbrt(2.0);
const double w1 = 1 / (2 - cubeRootOf2);
const double w0 = -cubeRootOf2 * w1;
const double drift[4] = {w1 / 2, (w0 + w1) / 2, (w0 + w1) / 2, w1 / 2};
const double kick[3] = {w1, w0, w1};

// Accelerations of every body from the others (m/s^2), pairs in a fixed order.
void accelerate(const std::vector<SiBody>& bodies, double G, std::vector<double>& ax, std::vector<double>& ay) {
    const std::size_t n = bodies.size();
    ax.assign(n, 0.0);
    ay.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const SiBody& a = bodies[i];
            const SiBody& b = bodies[j];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double r2 = dx * dx + dy * dy;
            // Coincident bodies exert no pull on each other; dividing by a zero distance would put
            // NaN into both accelerations.
            if (r2 == 0) continue;
            const double g = G / (r2 * std::sqrt(r2));  // G / r^3
            ax[i] += b.mass * g * dx;
            ay[i] += b.mass * g * dy;
            ax[j] -= a.mass * g * dx;
            ay[j] -= a.mass * g * dy;
        }
    }
}

}  // namespace

void yoshidaStep(std::vector<SiBody>& bodies, double G, double h) {
    std::vector<double> ax, ay;
    for (int stage = 0; stage < 4; ++stage) {
        for (SiBody& b : bodies) {
            b.x += drift[stage] * h * b.vx;
            b.y += drift[stage] * h * b.vy;
        }
        // Four drifts enclose three kicks, so the last stage has no entry in kick.
        if (stage == 3) break;
        accelerate(bodies, G, ax, ay);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i].vx += kick[stage] * h * ax[i];
            bodies[i].vy += kick[stage] * h * ay[i];
        }
    }
}

// A refinement of 0 is raised to 1, since advanceTick divides the tick by the number of sub-steps.
ReferenceIntegrator::ReferenceIntegrator(std::vector<SiBody> bodies, double G, double tickSeconds,
                                         std::uint64_t refinement)
    : bodies_(std::move(bodies)), G_(G), tau_(tickSeconds), refinement_(std::max<std::uint64_t>(refinement, 1)) {}

std::uint64_t ReferenceIntegrator::substepsForTick() const {
    double shortest = std::numeric_limits<double>::infinity();
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const SiBody& a = bodies_[i];
            const SiBody& b = bodies_[j];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Absolute values keep masses of opposite sign from cancelling and hiding a close
            // pair.
            const double masses = std::abs(a.mass) + std::abs(b.mass);
            if (r == 0) {
                if (masses != 0) shortest = 0;
                continue;
            }
            if (masses != 0) shortest = std::min(shortest, std::sqrt(r * r * r / (G_ * masses)));
            const double dvx = b.vx - a.vx, dvy = b.vy - a.vy;
            const double v = std::sqrt(dvx * dvx + dvy * dvy);
            if (v != 0) shortest = std::min(shortest, r / v);
        }
    }
    const double wanted = tau_ / (eta * shortest);  // inf when shortest is 0, 0 when nothing happens
    const double cap = static_cast<double>(maxSubsteps);
    // The test precedes the cast because converting inf or NaN to an integer is undefined. If tau_
    // is 0.1 and eta * shortest is 0.03, wanted is 3.33 and gives 4 sub-steps; a lone body gives
    // 0, raised to 1.
    if (!(wanted < cap)) return maxSubsteps;  // NaN too
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(wanted)));
}

void ReferenceIntegrator::advanceTick() {
    const std::uint64_t k = substepsForTick();
    if (k == maxSubsteps) ++cappedTicks_;
    // The refinement applies after the cap, so a refined tick can take more than maxSubsteps.
    lastSubsteps_ = k * refinement_;
    const double h = tau_ / static_cast<double>(lastSubsteps_);
    for (std::uint64_t s = 0; s < lastSubsteps_; ++s) yoshidaStep(bodies_, G_, h);
}

}  // namespace vantorel

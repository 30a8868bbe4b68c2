#pragma once
// A reference integrator to hold the program's own method against: the same Newtonian
// system in SI units and double precision, advanced by Yoshida's fourth-order
// symplectic composition of the leapfrog,
//     x += c1 h v;  v += d1 h a(x);  x += c2 h v;  v += d2 h a(x);  x += c3 h v;
//     v += d3 h a(x);  x += c4 h v,
// with w1 = 1 / (2 - 2^(1/3)), w0 = -2^(1/3) w1, c1 = c4 = w1 / 2, c2 = c3 = (w0 + w1) / 2,
// d1 = d3 = w1, d2 = w0. (The program's step is symplectic Euler, first order: a kick
// of every velocity from the positions at the start of the tick, then a drift.)
//
// Each tick of tau seconds is cut into k equal sub-steps, chosen at the start of the
// tick from the system's shortest time scale t (over all pairs, the smaller of
// sqrt(r^3 / (G (|m_i| + |m_j|))) and r / |v_i - v_j|):
//     k = ceil(tau / (eta t)),  eta = 1 / 1000,  1 <= k <= maxSubsteps,
// times `refinement` (2 halves every sub-step, for convergence checks). Pairs at
// distance 0 exert no force (their direction is undefined).

#include <cstdint>
#include <vector>

#include "lab/conservation.h"

namespace vantorel {

// One sub-step of length h (seconds) of the composition above, in place.
void yoshidaStep(std::vector<SiBody>& bodies, double G, double h);

class ReferenceIntegrator {
public:
    static constexpr double eta = 1.0 / 1000;
    static constexpr std::uint64_t maxSubsteps = 1u << 16;

    ReferenceIntegrator(std::vector<SiBody> bodies, double G, double tickSeconds, std::uint64_t refinement = 1);

    // Advances the system by one tick.
    void advanceTick();

    const std::vector<SiBody>& bodies() const { return bodies_; }
    // The sub-steps the next tick will take, worked out from the system as it stands
    // (a pass over every pair).
    std::uint64_t nextSubsteps() const { return substepsForTick() * refinement_; }
    // Sub-steps of the last tick, and the ticks so far whose count hit maxSubsteps.
    std::uint64_t lastSubsteps() const { return lastSubsteps_; }
    std::uint64_t cappedTicks() const { return cappedTicks_; }

private:
    std::uint64_t substepsForTick() const;

    std::vector<SiBody> bodies_;
    double G_;
    double tau_;
    std::uint64_t refinement_;
    std::uint64_t lastSubsteps_ = 0;
    std::uint64_t cappedTicks_ = 0;
};

}  // namespace vantorel

#pragma once
// The integrator lesson: the program's own method (symplectic Euler in polar form,
// single-precision storage) and the reference integrator (lab/reference.h) run side by
// side from the same start, in SI units and the inertial frame (the view's shifts
// undone), and compared tick by tick.
//
// The comparison CSV: tick,time_s,body,separation_m,drift,reference_drift
//   separation_m     metres between the body as the program has it and as the
//                    reference has it (empty when the program's body is no longer finite
//                    or was not at the start), 6 significant digits
//   drift            the program's energy drift (E - E0) / |E0|, 6 digits
//   reference_drift  the reference's, 3 digits (it is of the order of its own error)
// Both drifts are empty when E0 is 0 or the energy has no meaning; the program's from
// the first tick that left out a body E0 counted (lab/conservation.h, EnergyBase).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/tick_plan.h"
#include "lab/conservation.h"
#include "lab/reference.h"
#include "model/model.h"

namespace vantorel {

// What comparing `ticks` ticks from `model` costs the reference, in pair steps: each
// sub-step pulls every pair three times, and each tick first passes over every pair to
// choose its sub-steps. Every tick is taken to need the sub-steps the first one does
// (later ticks choose their own, more or fewer). Where even one pass per tick would be
// more than `bound` pair steps, the sub-steps are not worked out (that pass alone
// takes long at millions of bodies) and the figure is a lower bound.
struct ComparisonWork {
    double pairSteps = 0;
    double pairs = 0;
    std::uint64_t substeps = 0;  // of the first tick; 0 where not worked out
};
ComparisonWork comparisonWork(const Model& model, std::uint64_t ticks, double bound);

class Comparison {
public:
    // `model` as the simulation starts (loaded, view box set, zoomed), with a scale that
    // is a positive finite number; the program's ticks advance it, planned on `threads`
    // threads (0: every core; the bits are the same for any number). `refinement`
    // multiplies the reference's sub-steps (for convergence checks).
    explicit Comparison(Model& model, std::uint64_t refinement = 1, unsigned threads = 0);

    // One tick of each.
    void advanceTick();

    static void writeHeader(std::ostream& out);
    void writeRows(std::ostream& out) const;

    struct Largest {
        double metres = 0;
        std::size_t body = 0;  // 0 while every separation is 0
        std::uint64_t tick = 0;
    };
    // The largest separation of any body at any tick so far.
    Largest largest() const { return largest_; }
    std::optional<double> drift() const;
    std::optional<double> referenceDrift() const;
    std::uint64_t ticks() const { return ticks_; }
    const ReferenceIntegrator& reference() const { return reference_; }

    // "N ticks of T s, B bodies: largest separation S m (body K at tick M); energy drift
    // D, reference R", the figures as the CSV prints them (n/a for a drift without
    // meaning), and a note when the reference's sub-steps hit their cap. Bodies that
    // are no longer finite in the program have no separation: ", N bodies became
    // non-finite and were left out" follows, and "no separation" stands for the figure
    // when no separation was ever measured after tick 0.
    std::string summary() const;

private:
    std::vector<std::optional<double>> separations() const;

    Model& model_;
    TickPlan plan_;
    double tau_;
    std::vector<std::size_t> referenceIndex_;  // per body: index in the reference, or npos
    ReferenceIntegrator reference_;
    mutable EnergyBase base_;  // E0; remembers, as drifts are asked for, a body left out
    std::uint64_t ticks_ = 0;
    Largest largest_;
    bool measured_ = false;  // a separation was known at a tick after tick 0
};

}  // namespace vantorel

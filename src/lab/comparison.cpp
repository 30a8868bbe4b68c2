/*
 * Runs the program's own ticks next to a reference integration in SI units that starts from the
 * same bodies, and measures how far the two drift apart. Work can be estimated beforehand without
 * running anything. After that, one call advances both sides by a tick and updates the largest
 * separation, while the rows and the summary are computed from the state as it then stands. Body
 * numbers start at 1, and an index made at the start links them to the reference's denser list.
 */
#include "lab/comparison.h"

#include <cmath>
#include <cstdio>

#include "kernel/tick.h"
#include "lab/conservation.h"
#include "lab/lab_csv.h"
#include "lab/run_clock.h"

namespace vantorel {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// The bodies that convert at the start, and where each body's reference went.
std::vector<SiBody> startingBodies(const Model& model, std::vector<std::size_t>& index) {
    std::vector<SiBody> bodies;
    const std::size_t n = walkBound(model);
    // With three bodies of which the second does not convert, the index becomes {0, none, 1}:
    // later reference bodies move up, so a body number must go through it.
    index.assign(n, none);
    for (std::size_t k = 1; k <= n; ++k) {
        if (const std::optional<SiBody> b = siBody(model.bodies.body(k), model.state.scale, model.state.viewShift)) {
            index[k - 1] = bodies.size();
            bodies.push_back(*b);
        }
    }
    return bodies;
}

std::string digits(std::optional<double> value, int significant) {
    if (!value) return {};
    if (!std::isfinite(*value)) return labNumber(*value);
    char buffer[32];
    // Adding 0.0 turns a negative zero into a plain one, so that "-0" is not printed.
    std::snprintf(buffer, sizeof buffer, "%.*g", significant, *value + 0.0);
    return buffer;
}

}  // namespace

ComparisonWork comparisonWork(const Model& model, std::uint64_t ticks, double bound) {
    ComparisonWork work;
    std::vector<std::size_t> index;
    std::vector<SiBody> bodies = startingBodies(model, index);
    const auto n = static_cast<double>(bodies.size());
    work.pairs = n * (n - 1) / 2;
    const auto t = static_cast<double>(ticks);
    work.pairSteps = work.pairs * t;
    // One evaluation per pair and tick is already a lower bound, so a run beyond `bound` returns
    // before a reference is built, with `substeps` left at its default.
    if (ticks == 0 || work.pairs == 0 || work.pairSteps > bound) return work;
    const ReferenceIntegrator reference(std::move(bodies), model.state.G, tickSeconds(model.state.scale).value_or(0));
    work.substeps = reference.nextSubsteps();
    // Prices all ticks at the first one's sub-steps: 100 bodies make 4950 pairs, and 10 ticks of 4
    // sub-steps give 4950 * 10 * 13 = 643500.
    work.pairSteps = work.pairs * t * (3 * static_cast<double>(work.substeps) + 1);
    return work;
}

// startingBodies fills referenceIndex_ while reference_ is being initialised, so the class must
// declare referenceIndex_, and tau_ too, before reference_.
Comparison::Comparison(Model& model, std::uint64_t refinement, unsigned threads)
    : model_(model),
      plan_(threads),
      tau_(tickSeconds(model.state.scale).value_or(0)),
      reference_(startingBodies(model, referenceIndex_), model.state.G, tau_, refinement),
      base_(conservationSums(model)) {}

void Comparison::advanceTick() {
    NoScreenHooks hooks;
    runTick(model_, hooks, plan_);
    countTick(model_.state.clock, model_.state.scale);
    reference_.advanceTick();
    ++ticks_;
    const std::vector<std::optional<double>> s = separations();
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (!s[k]) continue;
        measured_ = true;
        // The strict comparison keeps the earliest tick, and within it the lowest body, when
        // separations tie.
        if (*s[k] > largest_.metres) largest_ = Largest{*s[k], k + 1, ticks_};
    }
}

// Entry k - 1 belongs to body k and stays empty if the body had no reference at the start, no
// longer converts, or gives a non-finite distance.
std::vector<std::optional<double>> Comparison::separations() const {
    const std::size_t n = std::min(walkBound(model_), referenceIndex_.size());
    std::vector<std::optional<double>> s(n);
    for (std::size_t k = 1; k <= n; ++k) {
        if (referenceIndex_[k - 1] == none) continue;
        const std::optional<SiBody> program = siBody(model_.bodies.body(k), model_.state.scale, model_.state.viewShift);
        if (!program) continue;
        const SiBody& reference = reference_.bodies()[referenceIndex_[k - 1]];
        const double d = std::hypot(program->x - reference.x, program->y - reference.y);
        if (std::isfinite(d)) s[k - 1] = d;
    }
    return s;
}

std::optional<double> Comparison::drift() const { return base_.drift(conservationSums(model_)); }

// Measured against the program's starting energy, the same base as drift(), so the two figures
// compare directly.
std::optional<double> Comparison::referenceDrift() const {
    const SiSystem system{reference_.bodies(), 0};
    return energyDrift(conservationSums(system, model_.state.G).total, base_.energy());
}

void Comparison::writeHeader(std::ostream& out) { out << "tick,time_s,body,separation_m,drift,reference_drift\n"; }

void Comparison::writeRows(std::ostream& out) const {
    const RunClock& clock = model_.state.clock;
    // Tick and time come from the model's clock, which may have been running before this
    // comparison; ticks_ counts only its own.
    const std::string prefix = std::to_string(clock.ticks) + ',' + labNumber(clockSeconds(clock)) + ',';
    const std::string tail = ',' + digits(drift(), 6) + ',' + digits(referenceDrift(), 3) + '\n';
    const std::vector<std::optional<double>> s = separations();
    // A body without a separation still gets its row, with that field empty.
    for (std::size_t k = 0; k < s.size(); ++k) out << prefix << k + 1 << ',' << digits(s[k], 6) << tail;
}

std::string Comparison::summary() const {
    const std::size_t bodies = walkBound(model_);
    std::string line = std::to_string(ticks_) + (ticks_ == 1 ? " tick of " : " ticks of ") + digits(tau_, 6) + " s, " +
                       std::to_string(bodies) + (bodies == 1 ? " body" : " bodies") + ": ";
    // Once ticks have run, a largest value is reported only if something was measured; otherwise
    // an untouched largest_ would read as perfect agreement.
    if (measured_ || ticks_ == 0) {
        line += "largest separation " + digits(largest_.metres, 6) + " m";
        if (largest_.body != 0) {
            line += " (body " + std::to_string(largest_.body) + " at tick " + std::to_string(largest_.tick) + ")";
        }
    } else {
        line += "no separation";
    }
    // The bodies compared from the start that the program no longer has in numbers.
    std::size_t leftOut = 0;
    for (std::size_t k = 1; k <= std::min(bodies, referenceIndex_.size()); ++k) {
        if (referenceIndex_[k - 1] == none) continue;
        leftOut += !siBody(model_.bodies.body(k), model_.state.scale, model_.state.viewShift);
    }
    if (leftOut > 0) {
        line +=
            ", " + std::to_string(leftOut) +
            (leftOut == 1 ? " body became non-finite and was left out" : " bodies became non-finite and were left out");
    }
    const std::optional<double> d = drift(), r = referenceDrift();
    line += "; energy drift " + (d ? digits(d, 6) : std::string("n/a")) + ", reference " +
            (r ? digits(r, 3) : std::string("n/a"));
    if (reference_.cappedTicks() > 0) {
        line += " (its sub-steps were capped at " + std::to_string(ReferenceIntegrator::maxSubsteps) + " in " +
                std::to_string(reference_.cappedTicks()) + (reference_.cappedTicks() == 1 ? " tick)" : " ticks)");
    }
    return line;
}

}  // namespace vantorel

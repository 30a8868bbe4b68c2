/*
 * Turns a model into CSV text for batch runs: state rows in pixels or SI units, and energy rows
 * with a drift against the first of them. LabRecorder picks the format from its outputs and hands
 * the work to the free writers and its EnergyLog. Its start must come before afterTick, because it
 * writes the headers and takes E0. Energy rows go through conservationSums and an EnergyBase,
 * which remembers that a body was lost. The recorder keeps only pointers to the streams and a
 * reference to the model, so both must outlive it.
 */
#include "lab/lab_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "lab/run_clock.h"
#include "model/state_csv.h"

namespace vantorel {

namespace {

// The exact tick and the physical time of the lab's clock, as the rows begin.
std::string clockFields(const Model& model) {
    const RunClock& clock = model.state.clock;
    return std::to_string(clock.ticks) + ',' + labNumber(clockSeconds(clock)) + ',';
}

}  // namespace

std::string labNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[32];
    // Nine digits with sign, point and a three-digit exponent need 16 characters, as in
    // -1.23456789e-308, so the buffer does not truncate.
    std::snprintf(buffer, sizeof buffer, "%.9g", value + 0.0);  // + 0.0 turns -0 into 0
    return buffer;
}

std::string labNumber(std::optional<double> value) { return value ? labNumber(*value) : std::string(); }

void writePixelStateHeader(std::ostream& out, bool withShifts) {
    if (!withShifts) {
        writeStateHeader(out);
        return;
    }
    out << "tick,scale,body,x,y,speed,heading,radius,mass,shift_x,shift_y\n";
}

void writePixelStateRows(const Model& model, const ViewShift& shift, bool withShifts, std::ostream& out) {
    if (!withShifts) {
        writeStateRows(model, out);
        return;
    }
    // The same rows, each with the shifts in pixels at the present scale appended.
    const double scale = model.state.scale;
    // The shift is kept in metres, so the scale turns it into pixels: 2 m at scale 50 prints as
    // 100.
    const std::string tail = ',' + labNumber(shift.x * scale) + ',' + labNumber(shift.y * scale) + '\n';
    std::ostringstream rows;
    writeStateRows(model, rows);
    const std::string text = rows.str();
    // Each row is copied without its newline, since the tail brings its own. This relies on
    // writeStateRows ending every row with a newline.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        out.write(text.data() + at, static_cast<std::streamsize>(end - at));
        out << tail;
        at = end + 1;
    }
}

void writeSiStateHeader(std::ostream& out, bool withShifts) {
    out << "tick,time_s,body,x_m,y_m,vx_m_s,vy_m_s,mass_kg" << (withShifts ? ",shift_x,shift_y\n" : "\n");
}

void writeSiStateRows(const Model& model, const ViewShift& shift, bool withShifts, std::ostream& out) {
    const BodyTable& b = model.bodies;
    const float scale = model.state.scale;
    const std::string prefix = clockFields(model);
    const std::string tail =
        withShifts ? ',' + labNumber(shift.x) + ',' + labNumber(shift.y) + '\n' : std::string("\n");
    const std::size_t n = walkBound(model);
    for (std::size_t k = 0; k < n; ++k) {
        // A heading that is not finite gives nan for both velocities, but the row is still
        // written, so body numbers run from 1 without gaps.
        const Velocity v = velocityFromPolar(b.speed[k], b.heading[k], scale);
        out << prefix << k + 1 << ',' << labNumber(metresFromPixels(b.x[k], 320, scale, shift.x)) << ','
            << labNumber(metresFromPixels(b.y[k], 240, scale, shift.y)) << ',' << labNumber(v.vx) << ','
            << labNumber(v.vy) << ',' << csvNumber(b.mass[k]) << tail;
    }
}

void EnergyLog::writeHeader(std::ostream& out) {
    out << "tick,time_s,kinetic_J,potential_J,total_J,drift,px,py,angular_momentum,left_out\n";
}

void EnergyLog::writeRow(const Model& model, std::ostream& out) {
    const ConservationSums sums = conservationSums(model, team_);
    // E0 is taken before this row's own drift, so the first row shows 0 whenever its total is
    // present and not zero.
    if (!started_) {
        started_ = true;
        base_ = EnergyBase(sums);
    }
    lastDrift_ = base_.drift(sums);
    out << clockFields(model) << labNumber(sums.kinetic) << ',' << labNumber(sums.potential) << ','
        << labNumber(sums.total) << ',' << labNumber(lastDrift_) << ',' << labNumber(sums.px) << ','
        << labNumber(sums.py) << ',' << labNumber(sums.angularMomentum) << ',' << sums.leftOut << '\n';
}

LabRecorder::LabRecorder(const LabOutputs& outputs, const Model& model)
    : outputs_(outputs), model_(model), log_(outputs.team) {
    // afterTick takes a remainder by this value, which is undefined for 0; 0 therefore means every
    // tick.
    if (outputs_.every == 0) outputs_.every = 1;
}

void LabRecorder::stateHeader(std::ostream& out) const {
    if (outputs_.si) {
        writeSiStateHeader(out, outputs_.shifts);
    } else {
        writePixelStateHeader(out, outputs_.shifts);
    }
}

void LabRecorder::stateRows(std::ostream& out) const {
    if (outputs_.si) {
        writeSiStateRows(model_, model_.state.viewShift, outputs_.shifts, out);
    } else {
        writePixelStateRows(model_, model_.state.viewShift, outputs_.shifts, out);
    }
}

void LabRecorder::start() {
    if (outputs_.trace) {
        stateHeader(*outputs_.trace);
        stateRows(*outputs_.trace);
    }
    // At most one base is taken: with an energy file, E0 lives in log_ and base_ stays empty,
    // which spares a second pair sum. With neither output asked for, drift() stays absent.
    if (outputs_.energy) {
        EnergyLog::writeHeader(*outputs_.energy);
        log_.writeRow(model_, *outputs_.energy);
    } else if (outputs_.drift) {
        base_ = EnergyBase(conservationSums(model_, outputs_.team));
    }
}

void LabRecorder::afterTick(std::uint64_t t) {
    if (t % outputs_.every != 0) return;
    if (outputs_.trace) stateRows(*outputs_.trace);
    if (outputs_.energy) log_.writeRow(model_, *outputs_.energy);
}

void LabRecorder::writeFinalState(std::ostream& out) const {
    stateHeader(out);
    stateRows(out);
}

// Sums the model afresh, so it costs a full pair sum but also covers ticks after the last energy
// row. It works on a copy of the base because EnergyBase::drift records a lost body, which a const
// method cannot do in place.
std::optional<double> LabRecorder::drift() const {
    // With an energy file its rows have seen whether a body was lost on the way.
    EnergyBase base = outputs_.energy ? log_.base() : base_;
    return base.drift(conservationSums(model_, outputs_.team));
}

}  // namespace vantorel

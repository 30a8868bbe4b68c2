#pragma once
// The CSV files of the lab tools, beside the pixel state CSV (model/state_csv.h):
//
//   SI state   tick,time_s,body,x_m,y_m,vx_m_s,vy_m_s,mass_kg
//              metres, m/s and kg in the inertial frame (the view's shifts undone),
//              x to the right and y DOWNWARDS as on the screen; one row per body.
//   energy     tick,time_s,kinetic_J,potential_J,total_J,drift,px,py,angular_momentum,left_out
//              drift = (E - E0) / |E0| with E0 the total of the first row, empty from
//              the first row that leaves out a body the first row counted; px, py in
//              kg m/s; angular momentum in kg m^2/s about the centre of mass, positive
//              clockwise on the screen; left_out counts the bodies with a value that
//              is not finite, which no sum includes.
//
// `tick` and `time_s` of the SI state and the energy file come from the lab's clock
// (RunClock): the ticks since the simulation was entered or last Reset, counted exactly,
// and the physical time they took; the pixel state CSV keeps the program's own float
// tickCount.
//
// Either state CSV may carry two more columns, shift_x,shift_y: the view shifts made
// so far, in the file's units (pixels at the row's scale, or metres). Numbers have 9
// significant digits; nan, inf and -inf stand for values that are not finite; a
// figure with no meaning (see lab/conservation.h) is an empty field.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "lab/conservation.h"
#include "model/model.h"

namespace vantorel {

// A double as a CSV field: 9 significant digits, nan / inf / -inf, never "-0".
std::string labNumber(double value);
// An empty field for an absent figure.
std::string labNumber(std::optional<double> value);

void writePixelStateHeader(std::ostream& out, bool withShifts);
// The state CSV's rows, byte for byte, plus the shift columns when asked for.
void writePixelStateRows(const Model& model, const ViewShift& shift, bool withShifts, std::ostream& out);

void writeSiStateHeader(std::ostream& out, bool withShifts);
void writeSiStateRows(const Model& model, const ViewShift& shift, bool withShifts, std::ostream& out);

// The energy file, row by row; the first row's total is E0.
class EnergyLog {
public:
    // `team` shares out the pair sum (lab/conservation.h); null: the calling thread.
    explicit EnergyLog(WorkTeam* team = nullptr) : team_(team) {}
    static void writeHeader(std::ostream& out);
    void writeRow(const Model& model, std::ostream& out);
    // The drift of the last row (absent before the first, or when it has no meaning).
    std::optional<double> lastDrift() const { return lastDrift_; }
    // E0: the first row's total and the bodies it left out.
    const EnergyBase& base() const { return base_; }

private:
    WorkTeam* team_;
    bool started_ = false;
    EnergyBase base_;
    std::optional<double> lastDrift_;
};

// What a batch run writes while it runs: the trace (pixel or SI state rows) and the
// energy file, at tick 0 and after every `every`-th tick, and the final state.
struct LabOutputs {
    std::ostream* trace = nullptr;
    std::ostream* energy = nullptr;
    bool si = false;      // trace and final state in SI units
    bool shifts = false;  // shift_x,shift_y columns on the trace and final state
    std::uint64_t every = 1;
    WorkTeam* team = nullptr;  // shares out the energy's pair sum (never changes a bit)
    bool drift = false;        // keep E0 for drift() even without an energy file
};

class LabRecorder {
public:
    LabRecorder(const LabOutputs& outputs, const Model& model);
    // The headers and the rows of tick 0; also takes E0 for the final drift when there
    // is an energy file or `drift` is asked for.
    void start();
    // After tick `t` (counted from 1) of the run.
    void afterTick(std::uint64_t t);
    // The final state in the run's format (header and rows).
    void writeFinalState(std::ostream& out) const;
    // The energy drift of the model now against tick 0.
    std::optional<double> drift() const;

private:
    void stateHeader(std::ostream& out) const;
    void stateRows(std::ostream& out) const;

    LabOutputs outputs_;
    const Model& model_;
    EnergyLog log_;
    EnergyBase base_;  // E0 without an energy file
};

}  // namespace vantorel

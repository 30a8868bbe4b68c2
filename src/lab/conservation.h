#pragma once
// Conservation figures of a system in SI units, and the conversions from the stored
// pixel form to metres and metres per second. Pure: no screen, no program state is
// written, nothing here feeds back into the simulation.
//
// Units. Positions are pixels at `scale` pixels per metre, and the gravity step adds a
// pull in m/s^2 to a velocity in pixels per tick. That is Newton's law integrated with
// one step per tick when a tick lasts
//     tau = 1 / sqrt(scale) seconds,
// so a speed of s pixels per tick is s / sqrt(scale) m/s. Positions in metres are
//     x_m = 320 + (x - 320) / scale - shift.x,   y_m = 240 + (y - 240) / scale - shift.y
// where `shift` sums, in metres, the view shifts made so far (a shift by a pixels at
// scale s adds a / s). A zoom about the screen centre leaves x_m as it was; at scale 1
// it is the number a user typed.
//
// Axes are the screen's: x to the right, y DOWNWARDS. A heading h (degrees clockwise
// from screen-up) and speed v give vx = v sin h, vy = -v cos h. The angular momentum
//     L = sum m ((x - X)(vy - VY) - (y - Y)(vx - VX))
// about the centre of mass (X, Y) moving at (VX, VY) is therefore POSITIVE for motion
// that turns CLOCKWISE on the screen (the opposite of the usual y-up convention).
//
// Figures that have no meaning are absent (std::nullopt), never NaN: the potential
// (and so the total) when two bodies of non-zero mass coincide, the angular momentum
// when the total mass is not positive, the drift when E0 is 0. Bodies with a value
// that is not finite are left out of every sum and counted.

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/model.h"

namespace vantorel {

class WorkTeam;

// Seconds per tick at `scale` pixels per metre: 1 / sqrt(scale); absent unless the
// scale is a positive finite number.
std::optional<double> tickSeconds(float scale);

// The view shifts made so far are kept in metres in ProgramState::viewShift
// (model/model.h): every shift of the system adds to it.

// One body in SI units: metres, metres per second, kilograms.
struct SiBody {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double mass = 0;
};

// Pixel position to metres along one axis; `centre` is 320 for x, 240 for y.
double metresFromPixels(float pixels, float centre, float scale, double shiftMetres);

// Velocity in m/s from a speed in pixels per tick and a heading in degrees. Headings
// that are whole multiples of 90 give exact zeros in the other component; a heading
// that is not finite gives NaN for both.
struct Velocity {
    double vx = 0, vy = 0;
};
Velocity velocityFromPolar(float speed, float heading, float scale);

// The body in SI units, or absent when one of x, y, speed, heading, mass is not
// finite or the scale is not a positive finite number. The radius plays no part.
std::optional<SiBody> siBody(const Body& body, float scale, const ViewShift& shift);

// A system in SI units: the bodies that convert, in body order, and how many did not.
struct SiSystem {
    std::vector<SiBody> bodies;
    std::size_t leftOut = 0;
};

// Bodies 1..count of `table` (count is clamped to the table's length).
SiSystem siSystem(const BodyTable& table, std::size_t count, float scale, const ViewShift& shift = {});

struct ConservationSums {
    std::optional<double> kinetic;          // J, sum m v^2 / 2 (negative masses with their sign)
    std::optional<double> potential;        // J, -G sum over i<j of m_i m_j / r_ij
    std::optional<double> total;            // J, kinetic + potential
    std::optional<double> px, py;           // kg m/s
    std::optional<double> angularMomentum;  // kg m^2/s about the centre of mass, clockwise positive
    std::size_t counted = 0;                // bodies in the sums
    std::size_t leftOut = 0;                // bodies with a value that is not finite
};

// The pair sum runs over fixed blocks of rows, summed each on its own and combined in
// block order, so sharing the blocks out over `team` (the tick's, kernel/work_team.h;
// null: the calling thread alone) never changes a bit of it. Once `stop` is set, the
// rest of the pair sum is given up and the figures mean nothing (for a sum nobody
// waits for any more).
ConservationSums conservationSums(const SiSystem& system, double G, WorkTeam* team = nullptr,
                                  const std::atomic<bool>* stop = nullptr);

// The model's bodies 1..bodyCount at its scale and G. With a scale that is not a
// positive finite number every figure is absent and every body left out.
ConservationSums conservationSums(const Model& model, WorkTeam* team = nullptr);

// (E - E0) / |E0|; absent when either is absent or E0 is 0.
std::optional<double> energyDrift(std::optional<double> energy, std::optional<double> initial);

// E0 and the bodies it was summed over. A drift means something only against the same
// bodies: from the first sums that leave out another number of bodies than E0's did (a
// body whose values stopped being finite), the drift is absent for as long as this base
// is kept, that is until the next Reset takes another.
class EnergyBase {
public:
    EnergyBase() = default;
    explicit EnergyBase(const ConservationSums& start) : energy_(start.total), leftOut_(start.leftOut) {}

    // The drift of `now` against E0, or absent (energyDrift, and the rule above).
    std::optional<double> drift(const ConservationSums& now);
    std::optional<double> energy() const { return energy_; }
    // Whether a body has been left out since E0 was taken.
    bool bodiesLost() const { return lost_; }

private:
    std::optional<double> energy_;
    std::size_t leftOut_ = 0;
    bool lost_ = false;
};

}  // namespace vantorel

#pragma once
// The numeric heart of the simulation: pure functions over the model, no screen.
// Every stored intermediate is a float; arithmetic inside one step runs in double.

#include <cstddef>

#include "model/model.h"

namespace vantorel {

// Moves from (x0, y0) by `length` pixels along a heading given in radians, clockwise
// from screen-up, and stores the point in state.targetX / state.targetY.
// A heading outside (0, 360] degrees is first wrapped into it, a whole turn (0 among
// them) counting as 360; a NaN or infinite heading gives a NaN target.
void polarStep(ProgramState& state, float x0, float y0, float headingRadians, float length);

// Heading in degrees clockwise from screen-up of the screen vector (u right, v down);
// both components non-zero.
float headingOfVector(const ProgramState& state, float u, float v);

// Degrees to radians the way every caller does it: degrees * PI / 180, rounded to float.
float toRadians(const ProgramState& state, float degrees);

// Bends body i's speed and heading by the pull of every other body. Returns true when
// the field line is to be drawn now (the pass ran to its end and the line is on).
// Body i is one the table holds (checked); one beyond the walk is left as it is.
// Writes nothing but body i's speed and heading (targetX / targetY are left alone).
// Partners with a non-finite x, y or mass are passed over; a body i whose own x or
// y is not finite is left as it is.
bool gravityStep(Model& model, std::size_t i);

// What gravityStep(model, i) returns, without the pass: the field line is on and body
// i's pass runs to its end (i is in the walk, not the last body, and its position is
// finite).
bool fieldLineDue(const Model& model, std::size_t i);

// Rescales every body about the screen centre (320, 240): positions and radii by f,
// speeds by f^0.5.
void rescaleAboutCentre(Model& model, float f);

// One body as rescaleAboutCentre(model, f) leaves it, without touching the model.
class CentreRescale {
public:
    explicit CentreRescale(float f);
    Body operator()(Body b) const;

private:
    float f_;
    double speedFactor_;
};

// The effect of an accepted zoom factor, for the scale prompt and the batch mode alike:
// a recommended scale of 0 reads as 1 (the prompt shows it so), a factor of 0 as 1;
// zoomFactor becomes the factor, the scale is multiplied by it and every body is
// rescaled about the screen centre by it.
void applyZoom(Model& model, float factor);

// The three follow-box settings, chosen by the answer to the centre question.
void setUpViewBox(ProgramState& state, const char* answer);

enum class Axis { x, y };

// Shifts every body along one axis by `amount`.
void shiftSystem(Model& model, Axis axis, float amount);

// The view check's shifts at one body step, in order, for the current body at
// (cx, cy); cx and cy are moved as the shifts move the body, each test reading the
// coordinate afresh.
struct FollowShifts {
    int count = 0;
    Axis axis[4] = {};
    float amount[4] = {};
};
FollowShifts followShifts(const ViewBox& box, float& cx, float& cy);

// A coordinate after a shift by `amount`, rounded as it is stored: the sum of two floats
// taken in double and rounded to float is the float sum, since a double has more than
// twice a float's digits plus two (rounding twice cannot differ from rounding once), so
// the sum is taken in float, which vectorises.
inline float shiftedCoordinate(float v, float amount) { return v + amount; }

// Keeps the current body inside the follow box by shifting the whole system, with the
// shifts followShifts names. Returns the number of shifts made; the caller clears the
// screen once for each.
int followCheck(Model& model);

}  // namespace vantorel

#pragma once
// The system in memory: the body table, the reset snapshot and the program-wide
// settings. Every stored quantity is a float, counts and body numbers included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantorel {

// The largest body count the program accepts anywhere (typed or read from a file).
// Twelve float arrays of this length take 480 MB.
inline constexpr float maxBodyCount = 10000000.0f;

// Number of bodies a walk 1, 2, 3, ... "while the counter is not greater than count"
// visits: floor(count) for counts from 1 up, 0 below 1 and for NaN. Counts are
// clamped to maxBodyCount so that nothing downstream can be asked for more.
std::size_t walkLength(float count);

struct Model;

// Bodies a walk over the table visits now: walkLength(bodyCount), never more than the
// table holds. Every walk over the bodies uses it, but the tick's (see tickLimit).
std::size_t walkBound(const Model& model);

// Body number selected by `number`: rounded to the nearest whole number, halves to
// even; 0 when that is below 1, above `length`, or `number` is not finite.
std::size_t selectBody(float number, std::size_t length);

// One body's six fields, in file order.
struct Body {
    float x = 0;        // pixels at the current scale, 0 at the left edge
    float y = 0;        // pixels at the current scale, 0 at the top edge, grows downwards
    float speed = 0;    // pixels per tick
    float heading = 0;  // degrees clockwise from screen-up
    float radius = 0;   // pixels
    float mass = 0;     // kilograms; may be zero or negative

    bool operator==(const Body&) const = default;
};

// Six parallel arrays; body number k lives at index k - 1.
struct BodyTable {
    std::vector<float> x, y, speed, heading, radius, mass;

    std::size_t length() const { return x.size(); }
    // Storage for bodies 1..n with every field 0; the old contents are gone.
    void reallocate(std::size_t n);
    void release();
    // Body `number`, 1 to length(); any other number is a programming error (checked).
    Body body(std::size_t number) const;
    void setBody(std::size_t number, const Body& b);
};

// The follow box and the steps of a view shift, in screen pixels.
struct ViewBox {
    float boxLeft = 0, boxRight = 0, boxTop = 0, boxBottom = 0;
    float shiftX = 0, shiftY = 0;

    bool operator==(const ViewBox&) const = default;
};

// The shifts the view has made since the bodies were last set (Load, New, Reset), in
// metres: a shift by a pixels at scale s adds a / s, so a zoom leaves it as it is.
// Book-keeping for the SI figures, never read by the simulation; a double, as a float
// would round away shifts once the sum grows large.
struct ViewShift {
    double x = 0;
    double y = 0;

    void add(bool alongX, float amount, float scale) { (alongX ? x : y) += static_cast<double>(amount) / scale; }
    bool operator==(const ViewShift&) const = default;
};

// The lab's clock beside the specified tickCount (a float, which stops counting at
// 2^24): the ticks completed since the simulation was entered or last Reset, counted
// exactly, and the physical time they took, each tick lasting tau = 1/sqrt(scale) of
// the scale in force at its end. The time is kept as runs of ticks at one scale, so
// that n ticks at one scale come to n tau rounded once, however large n grows.
// Book-keeping for the strip and the SI files (lab/run_clock.h counts it), never read
// by the simulation; the Timer of the run-time menu leaves it alone.
struct RunClock {
    std::uint64_t ticks = 0;
    double earlierSeconds = 0;   // the runs before the present one
    std::uint64_t runTicks = 0;  // ticks of the present run
    float runScale = 0;          // the scale of the present run
    bool timeLost = false;       // a tick had no length (a scale not positive and finite)

    bool operator==(const RunClock&) const = default;
};

struct ProgramState {
    // clang-format off
    float PI = 0;                // 3.1415927 after start-up
    float G = 0;                 // gravitational constant, m^3 kg^-1 s^-2
    float scale = 0;             // pixels per metre, the product of accepted zoom factors
    float zoomFactor = 0;        // factor typed at the last scale prompt (0 stands for 1)
    float recommendedScale = 0;  // pixels per metre, kept with a system file
    float currentBody = 0;       // focus body; 0 means no system is ready
    float bodyColour = 0;        // palette number of a body's present circle
    float tracerColour = 0;      // palette number of the trail circles
    float fieldLineColour = 0;   // palette number of the field line
    float fieldStart = 0;        // body numbers joined by the field line; 0 and 0 is off
    float fieldEnd = 0;
    float tickCount = 0;         // ticks completed since start-up or the last timer reset
    ViewBox viewBox;
    ViewShift viewShift;         // metres, see above
    RunClock clock;              // exact ticks and seconds since entering or Reset, see above
    std::string systemName;      // path last typed at a save or load prompt
    // clang-format on
    // Result of the last polar step that computed a target (screen pixels).
    float targetX = 0;
    float targetY = 0;
};

struct Model {
    BodyTable bodies;
    float bodyCount = 0;
    BodyTable snapshot;
    float snapshotCount = 0;
    bool tableExists = false;  // from the first New, Load or Add until a restart
    ProgramState state;

    // Start-up values of every setting (after clearAll).
    void setStartValues();
    // Create: table and snapshot for bodies 1..walkLength(bodyCount), all zero;
    // snapshotCount := bodyCount. Only while no table exists.
    void create();
    void reallocateTable(float count);
    void reallocateSnapshot(float count);
    // Copies body `number` into the snapshot entry of the same number; ignored when
    // the snapshot has no such entry.
    void capture(std::size_t number);
    // Frees both tables and sets every value to 0 or empty.
    void clearAll();
};

}  // namespace vantorel

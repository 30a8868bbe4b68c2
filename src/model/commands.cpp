/*
 * Creates, extends and edits the system in memory from typed answers or random draws. Values go
 * straight into the body table's parallel arrays, where body i sits at index i - 1, and capture
 * then copies a finished body into the snapshot that Reset restores. New works only while no table
 * exists, and sets bodyCount before create, which sizes both tables from it. Adding bodies
 * replaces the table but leaves the snapshot alone; the view command extends the snapshot when an
 * added body is changed.
 */
#include "model/commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shell/number_format.h"
#include "shell/program.h"

namespace vantorel {

namespace {

// Asks until the answer is a count from 0 up to `largest`.
float askCount(Program& program, const char* prompt, float largest) {
    for (;;) {
        const float count = program.console.askNumber(prompt);
        // NaN fails both comparisons and is asked for again. Fractions pass: 2.7 is kept as typed,
        // and walkLength later makes it 2 bodies.
        if (count >= 0 && count <= largest) return count;
        program.console.printLine("Please type a number from 0 to" + numberText(largest) + ".");
    }
}

void pause(Program& program) { program.console.askText("Hit [ENTER] to continue"); }

void enterExplicitBody(Program& program, std::size_t i) {
    Console& console = program.console;
    BodyTable& b = program.model.bodies;
    const std::size_t k = i - 1;
    console.printLine();
    console.printText(" OBJECT NUMBER ");
    console.printNumber(static_cast<float>(i), Ending::endOfLine);
    b.mass[k] = console.askNumber("mass");
    b.radius[k] = console.askNumber("radius");
    b.x[k] = console.askNumber("x");
    b.y[k] = console.askNumber("y");
    b.speed[k] = console.askNumber("velocity magnitude");
    b.heading[k] = reduceHeading(console.askNumber("velocity vector (angle from verticle)"));
    // capture copies all six fields at once, so it has to follow the last answer; called earlier,
    // it would leave Reset with zeros for the fields not yet typed.
    program.model.capture(i);
}

void generateBody(Program& program, std::size_t i, bool negativeMasses) {
    Random& random = program.random;
    BodyTable& b = program.model.bodies;
    const std::size_t k = i - 1;
    b.radius[k] = static_cast<float>(random.uniform() * 40);
    b.mass[k] = static_cast<float>(std::floor(random.uniform() * 10000000000.0) - 5000000000.0);
    // The first mass draw is made even when it is replaced, so a body takes seven draws here and
    // six when negative masses are allowed. Skipping it would shift each later draw and change the
    // system a seed gives. With a draw of 0.25 the first formula gives -2.5e9 and this one 2.5e9.
    if (!negativeMasses) b.mass[k] = static_cast<float>(std::floor(random.uniform() * 10000000000.0));
    b.x[k] = static_cast<float>(std::floor(random.uniform() * 1000) - 500);
    b.y[k] = static_cast<float>(std::floor(random.uniform() * 1000) - 500);
    b.speed[k] = static_cast<float>(random.uniform() * 5);
    b.heading[k] = reduceHeading(static_cast<float>(std::floor(random.uniform() * 359) + 1));
    program.model.capture(i);
}

// The focus number typed at the end of explicit entry: 0 (no system yet) or a body.
float askFocus(Program& program) {
    const std::size_t length = walkLength(program.model.bodyCount);
    for (;;) {
        const float focus = program.console.askNumber("Focus object number");
        // selectBody only tests the number, which is returned as typed. With 3 bodies, 2.5 is
        // accepted and stands for body 2, while 0.4 rounds to 0 and is refused. With no bodies
        // only 0 passes.
        if (focus == 0 || selectBody(focus, length) != 0) return focus;
        if (length == 0) {
            program.console.printLine("There are no objects: type 0.");
        } else {
            program.console.printLine("Please type 0 or an object number from 1 to" +
                                      numberText(static_cast<float>(length)) + ".");
        }
    }
}

}  // namespace

float reduceHeading(float heading) {
    // Written as a negation so that NaN leaves here too, along with negative angles and 360
    // itself.
    if (!(heading > 360)) return heading;
    if (std::isinf(heading)) return heading;  // no remainder exists; left as typed
    // Whole turns are removed: 725 becomes 5. A multiple such as 720 leaves 0, which is returned
    // as 360.
    const float r = static_cast<float>(std::fmod(static_cast<double>(heading), 360.0));
    return r == 0 ? 360.0f : r;
}

void newSystem(Program& program) {
    Model& model = program.model;
    Console& console = program.console;
    // create zeroes both tables, so running it over an existing system would wipe that system.
    if (model.tableExists) {
        console.printLine("A system is in memory already: Load replaces it, or Exit and start again.");
        pause(program);
        return;
    }
    const std::string kind = console.askText("Explicit data or Computer generated data (e/c)");
    model.bodyCount = askCount(program, "number of objects", maxBodyCount);
    model.create();
    const std::size_t n = walkLength(model.bodyCount);

    if (kind != "c" && kind != "C") {
        for (std::size_t i = 1; i <= n; ++i) enterExplicitBody(program, i);
        model.state.currentBody = askFocus(program);
        return;
    }

    const std::string negative = console.askText("May some objects have negative mass?");
    const bool negativeMasses = negative == "y" || negative == "Y";
    program.seedRandom();
    for (std::size_t i = 1; i <= n; ++i) generateBody(program, i, negativeMasses);

    // With 5 bodies a draw of 0.5 gives floor(2.5) + 1 = 3. With 0 bodies the sum is 1 and the cap
    // below brings it to 0, the mark for no system.
    double focus = std::floor(program.random.uniform() * static_cast<double>(model.bodyCount)) + 1;
    if (focus > model.bodyCount) focus = model.bodyCount;
    model.state.currentBody = static_cast<float>(focus);
    // After the capture: a Reset gives the focus body its mass as drawn.
    if (const std::size_t c = selectBody(model.state.currentBody, n)) {
        model.bodies.mass[c - 1] = static_cast<float>(model.bodies.mass[c - 1] * 100000.0);
    }
    console.printLine("OBJECTS CREATED.");
}

void addBodies(Program& program) {
    Model& model = program.model;
    Console& console = program.console;
    const float n = model.bodyCount;
    // The limit is the room left under maxBodyCount, so the total stays in the range the tables
    // accept; a negative count is treated as 0 here.
    const float k = askCount(program, "How many objects to add", maxBodyCount - std::max(n, 0.0f));
    if (k == 0) return;
    const float total = static_cast<float>(static_cast<double>(n) + k);

    // Grow the table keeping the bodies there are.
    const std::size_t kept = std::min(walkLength(n), model.bodies.length());
    // reallocate discards what a table holds, so the old bodies are copied into a second table
    // that then takes the first one's place.
    BodyTable grown;
    grown.reallocate(walkLength(total));
    for (std::size_t i = 1; i <= kept; ++i) grown.setBody(i, model.bodies.body(i));
    model.bodies = std::move(grown);
    model.tableExists = true;

    BodyTable& b = model.bodies;
    // Starts after the last kept body. Fractions follow the total: 2 bodies plus 0.5 make 2.5,
    // which is still 2 bodies, so nothing is asked.
    for (std::size_t j = kept + 1; j <= b.length(); ++j) {
        const std::size_t e = j - 1;
        console.printText("Now enter information for object");
        console.printNumber(static_cast<float>(j), Ending::endOfLine);
        b.x[e] = console.askNumber("X position");
        b.y[e] = console.askNumber("Y position");
        b.heading[e] = console.askNumber("Angle of motion");
        b.speed[e] = console.askNumber("Velocity");
        b.radius[e] = console.askNumber("Radius");
        b.mass[e] = console.askNumber("Mass");
    }
    model.bodyCount = total;
}

void viewChangeSystem(Program& program) {
    Model& model = program.model;
    Console& console = program.console;
    console.clearScreen();
    console.printText(" SYSTEM: ");
    console.printLine(model.state.systemName);
    console.printText(" NUMBER OF OBJECTS: ");
    console.printNumber(model.bodyCount, Ending::endOfLine);
    console.printText(" SCALE: ");
    console.printNumber(model.state.recommendedScale, Ending::endOfLine);

    const std::size_t n = std::min(walkLength(model.bodyCount), model.bodies.length());
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t k = i - 1;
        BodyTable& b = model.bodies;
        console.printLine();
        console.printText(" OBJECT NUMBER ");
        console.printNumber(static_cast<float>(i), Ending::endOfLine);
        const std::pair<const char*, float> rows[] = {
            {" X: ", b.x[k]},       {" Y: ", b.y[k]},    {" VELOCITY: ", b.speed[k]},
            {" ANGLE OF MOTION: ", b.heading[k]}, {" MASS: ", b.mass[k]}, {" RADIUS: ", b.radius[k]},
        };
        for (const auto& [label, value] : rows) {
            console.printText(label);
            console.printNumber(value, Ending::endOfLine);
        }
        console.printLine();
        const std::string answer = console.askText(" Change data? (y/n, [ENTER])");
        if (answer != "y" && answer != "Y") continue;

        console.printText("New data for object number");
        console.printNumber(static_cast<float>(i), Ending::endOfLine);
        b.x[k] = console.askNumber("X: ");
        b.y[k] = console.askNumber("Y: ");
        b.speed[k] = console.askNumber("VELOCITY: ");
        b.heading[k] = console.askNumber("ANGLE OF MOTION: ");
        b.mass[k] = console.askNumber("MASS: ");
        b.radius[k] = console.askNumber("RADIUS: ");
        console.printLine("Thanks.");
        // A body added since the last whole capture gets a snapshot entry of its own,
        // so that Reset brings back what was typed here too.
        if (i > model.snapshot.length()) {
            // With 3 snapshot entries and body 4 changed, the new table has 4: the first 3 copied,
            // the last left 0 until capture fills it. Without the longer table capture would
            // ignore body 4.
            BodyTable grown;
            grown.reallocate(i);
            for (std::size_t j = 1; j <= model.snapshot.length(); ++j) grown.setBody(j, model.snapshot.body(j));
            model.snapshot = std::move(grown);
            model.snapshotCount = static_cast<float>(i);
        }
        model.capture(i);
    }
}

}  // namespace vantorel

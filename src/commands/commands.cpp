#include "commands/commands.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "commands/session.h"
#include "console/number_format.h"

namespace vantorel {

namespace {

// Whether a generated system may hold bodies of negative mass.
enum class Masses { positiveOnly, mayBeNegative };

// Asks until the answer is a count from 0 up to `largest`.
float askCount(Console& console, const char* prompt, float largest) {
    for (;;) {
        const float count = console.askNumber(prompt);
        if (count >= 0 && count <= largest) return count;
        console.printLine("Please type a number from 0 to" + numberText(largest) + ".");
    }
}

void pause(Console& console) { console.askText("Hit [ENTER] to continue"); }

// A body field typed at a prompt: the prompt and the field's array in the table.
struct FieldPrompt {
    const char* prompt;
    std::vector<float> BodyTable::*field;
};

// clang-format off
// The fields in the order New's explicit entry asks for them.
constexpr FieldPrompt explicitEntry[] = {
    {"mass", &BodyTable::mass},
    {"radius", &BodyTable::radius},
    {"x", &BodyTable::x},
    {"y", &BodyTable::y},
    {"velocity magnitude", &BodyTable::speed},
    {"velocity vector (angle from verticle)", &BodyTable::heading},
};

// The fields in the order Add asks for them.
constexpr FieldPrompt addedEntry[] = {
    {"X position", &BodyTable::x},
    {"Y position", &BodyTable::y},
    {"Angle of motion", &BodyTable::heading},
    {"Velocity", &BodyTable::speed},
    {"Radius", &BodyTable::radius},
    {"Mass", &BodyTable::mass},
};

// The fields in the order View/Change shows them (each after one space, then its
// value) and asks for them.
constexpr FieldPrompt viewedEntry[] = {
    {"X: ", &BodyTable::x},
    {"Y: ", &BodyTable::y},
    {"VELOCITY: ", &BodyTable::speed},
    {"ANGLE OF MOTION: ", &BodyTable::heading},
    {"MASS: ", &BodyTable::mass},
    {"RADIUS: ", &BodyTable::radius},
};
// clang-format on

// Asks for each of `fields` of the body at index k, in turn.
void askFields(Console& console, BodyTable& table, std::size_t k, std::span<const FieldPrompt> fields) {
    for (const FieldPrompt& f : fields) (table.*f.field)[k] = console.askNumber(f.prompt);
}

// A table of `length` bodies that holds the first `kept` bodies of `table` (kept is
// at most both lengths) and zeros after them.
BodyTable grownKeeping(const BodyTable& table, std::size_t kept, std::size_t length) {
    BodyTable grown;
    grown.reallocate(length);
    for (std::size_t i = 1; i <= kept; ++i) grown.setBody(i, table.body(i));
    return grown;
}

void enterExplicitBody(Console& console, Model& model, std::size_t i) {
    BodyTable& b = model.bodies;
    const std::size_t k = i - 1;
    console.printLine();
    console.printText(" OBJECT NUMBER ");
    console.printNumber(static_cast<float>(i), Ending::endOfLine);
    askFields(console, b, k, explicitEntry);
    b.heading[k] = reduceHeading(b.heading[k]);
    model.capture(i);
}

void generateBody(Random& random, Model& model, std::size_t i, Masses masses) {
    BodyTable& b = model.bodies;
    const std::size_t k = i - 1;
    b.radius[k] = static_cast<float>(random.uniform() * 40);
    b.mass[k] = static_cast<float>(std::floor(random.uniform() * 10000000000.0) - 5000000000.0);
    if (masses == Masses::positiveOnly) b.mass[k] = static_cast<float>(std::floor(random.uniform() * 10000000000.0));
    b.x[k] = static_cast<float>(std::floor(random.uniform() * 1000) - 500);
    b.y[k] = static_cast<float>(std::floor(random.uniform() * 1000) - 500);
    b.speed[k] = static_cast<float>(random.uniform() * 5);
    b.heading[k] = reduceHeading(static_cast<float>(std::floor(random.uniform() * 359) + 1));
    model.capture(i);
}

// The focus number typed at the end of explicit entry: 0 (no system yet) or a body.
float askFocus(Console& console, const Model& model) {
    const std::size_t length = walkLength(model.bodyCount);
    for (;;) {
        const float focus = console.askNumber("Focus object number");
        if (focus == 0 || selectBody(focus, length) != 0) return focus;
        if (length == 0) {
            console.printLine("There are no objects: type 0.");
        } else {
            console.printLine("Please type 0 or an object number from 1 to" + numberText(static_cast<float>(length)) +
                              ".");
        }
    }
}

}  // namespace

float reduceHeading(float heading) {
    if (!(heading > 360)) return heading;
    if (std::isinf(heading)) return heading;  // no remainder exists; left as typed
    const float r = static_cast<float>(std::fmod(static_cast<double>(heading), 360.0));
    return r == 0 ? 360.0f : r;
}

void newSystem(Session& session) {
    Model& model = session.model;
    Console& console = session.console;
    if (model.tableExists) {
        console.printLine("A system is in memory already: Load replaces it, or Exit and start again.");
        pause(console);
        return;
    }
    const std::string kind = console.askText("Explicit data or Computer generated data (e/c)");
    model.bodyCount = askCount(console, "number of objects", maxBodyCount);
    model.create();
    const std::size_t n = walkLength(model.bodyCount);

    if (kind != "c" && kind != "C") {
        for (std::size_t i = 1; i <= n; ++i) enterExplicitBody(console, model, i);
        model.state.currentBody = askFocus(console, model);
        return;
    }

    const std::string negative = console.askText("May some objects have negative mass?");
    const Masses masses = negative == "y" || negative == "Y" ? Masses::mayBeNegative : Masses::positiveOnly;
    session.seedRandom();
    for (std::size_t i = 1; i <= n; ++i) generateBody(session.random, model, i, masses);

    double focus = std::floor(session.random.uniform() * static_cast<double>(model.bodyCount)) + 1;
    if (focus > model.bodyCount) focus = model.bodyCount;
    model.state.currentBody = static_cast<float>(focus);
    // After the capture: a Reset gives the focus body its mass as drawn.
    if (const std::size_t c = selectBody(model.state.currentBody, n)) {
        model.bodies.mass[c - 1] = static_cast<float>(model.bodies.mass[c - 1] * 100000.0);
    }
    console.printLine("OBJECTS CREATED.");
}

void addBodies(Console& console, Model& model) {
    const float n = model.bodyCount;
    const float k = askCount(console, "How many objects to add", maxBodyCount - std::max(n, 0.0f));
    if (k == 0) return;
    const float total = static_cast<float>(static_cast<double>(n) + k);

    // Grow the table keeping the bodies there are.
    const std::size_t kept = walkBound(model);
    model.bodies = grownKeeping(model.bodies, kept, walkLength(total));
    model.tableExists = true;

    BodyTable& b = model.bodies;
    for (std::size_t j = kept + 1; j <= b.length(); ++j) {
        const std::size_t e = j - 1;
        console.printText("Now enter information for object");
        console.printNumber(static_cast<float>(j), Ending::endOfLine);
        askFields(console, b, e, addedEntry);
    }
    model.bodyCount = total;
}

void viewChangeSystem(Console& console, Model& model) {
    console.clearScreen();
    console.printText(" SYSTEM: ");
    console.printLine(model.state.systemName);
    console.printText(" NUMBER OF OBJECTS: ");
    console.printNumber(model.bodyCount, Ending::endOfLine);
    console.printText(" SCALE: ");
    console.printNumber(model.state.recommendedScale, Ending::endOfLine);

    const std::size_t n = walkBound(model);
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t k = i - 1;
        BodyTable& b = model.bodies;
        console.printLine();
        console.printText(" OBJECT NUMBER ");
        console.printNumber(static_cast<float>(i), Ending::endOfLine);
        for (const FieldPrompt& f : viewedEntry) {
            console.printText(std::string(" ") + f.prompt);
            console.printNumber((b.*f.field)[k], Ending::endOfLine);
        }
        console.printLine();
        const std::string answer = console.askText(" Change data? (y/n, [ENTER])");
        if (answer != "y" && answer != "Y") continue;

        console.printText("New data for object number");
        console.printNumber(static_cast<float>(i), Ending::endOfLine);
        askFields(console, b, k, viewedEntry);
        console.printLine("Thanks.");
        // A body added since the last whole capture gets a snapshot entry of its own,
        // so that Reset brings back what was typed here too.
        if (i > model.snapshot.length()) {
            model.snapshot = grownKeeping(model.snapshot, model.snapshot.length(), i);
            model.snapshotCount = static_cast<float>(i);
        }
        model.capture(i);
    }
}

}  // namespace vantorel

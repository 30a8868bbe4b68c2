#pragma once
// The main-menu commands that build and edit a system.

namespace vantorel {

class Console;
class Session;
struct Model;

// Needs the session for the random generator and its seeding.
void newSystem(Session& session);
// Used by the main menu and by the run-time menu.
void addBodies(Console& console, Model& model);
void viewChangeSystem(Console& console, Model& model);

// The heading reduction of typed-in and generated bodies: a heading above 360 becomes
// its remainder after division by 360, or 360 when that is 0 (725 -> 5, 720 -> 360).
float reduceHeading(float heading);

}  // namespace vantorel

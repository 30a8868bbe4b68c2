#pragma once
// The interactive simulation: entering it, the scale prompt, the tick loop with its
// drawing, and the run-time menu opened by the space bar.

namespace vantorel {

class Console;
class Framebuffer;
class Session;
struct Model;

[[noreturn]] void enterEnvironment(Session& session);
[[noreturn]] void tickLoop(Session& session);
// Asks for a zoom factor, shows where the present screen's edges will lie, and once
// the factor is accepted applies it (applyZoom) and clears the screen.
void scalePrompt(Console& console, Framebuffer& screen, Model& model);
void rezoomAfterReset(Console& console, Framebuffer& screen, Model& model);

enum class MenuOutcome { goOn, newTick };
MenuOutcome runTimeMenu(Session& session);

}  // namespace vantorel

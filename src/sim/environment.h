#pragma once
// The interactive simulation: entering it, the scale prompt, the tick loop with its
// drawing, and the run-time menu opened by the space bar.

namespace vantorel {

class Program;

[[noreturn]] void enterEnvironment(Program& program);
[[noreturn]] void tickLoop(Program& program);
void scalePrompt(Program& program);
void rezoomAfterReset(Program& program);

enum class MenuOutcome { goOn, newTick };
MenuOutcome runTimeMenu(Program& program);

}  // namespace vantorel

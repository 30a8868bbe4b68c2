#pragma once
// The top of the program: start-up, the main menu, the About screen, the gate to the
// simulation and the restart loop. The only code that calls into every command.

#include "commands/session.h"

namespace vantorel {

// Runs start-up and the main menu, starting again after every restart. Ends only by
// a ProgramExit (the menu's X, the end of a key script, a closed window, Ctrl+C).
[[noreturn]] void runProgram(Session& session);

}  // namespace vantorel

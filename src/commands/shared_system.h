#pragma once
// The system in memory as the bytes of a system file, without any dialogue: what the
// page's share link carries and its check for unsaved work compares.

#include <string>

#include "model/model.h"

namespace vantorel {

// Outside a simulation, the bytes the main menu's Save would write (the recommended
// scale as it stands). During one, the bytes the run-time menu's Save would write
// with the current scale as the recommended scale: the bodies as they were entered,
// before the zoom, and the scale that shows them as they are now on the screen.
// Empty when there is no body, or a value has no form in the file.
std::string systemBytes(const Model& model, bool simulationRunning);

}  // namespace vantorel

#pragma once
// Save and load commands. A failed save or load tells the user why and leaves the
// system in memory, the snapshot and every setting as they were.

#include <string>

#include "model/model.h"
#include "platform/files.h"

namespace vantorel {

class Console;

void saveFromMenu(Console& console, Model& model, FileLayer& files);
// The run-time save: the file receives the bodies rescaled by 1 / recommended scale;
// the bodies in memory are left as they are.
void saveFromSimulation(Console& console, Model& model, FileLayer& files);
void loadSystem(Console& console, Model& model, FileLayer& files);
// Load of a path given on the command line: the same dialogue, reader and messages,
// with the path shown as though it had been typed.
void loadSystemAtStart(Console& console, Model& model, FileLayer& files, const std::string& path);

}  // namespace vantorel

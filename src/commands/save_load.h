#pragma once
// Save and load commands. A failed save or load tells the user why and leaves the
// system in memory, the snapshot and every setting as they were.

#include <string>

#include "format/system_file.h"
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

// The file operations under the commands, without dialogue.
Result<> saveSystem(FileLayer& files, const std::string& path, const SystemToWrite& system);
Result<> saveSystem(FileLayer& files, const std::string& path, const Model& model);
Result<LoadedSystem> loadSystemFile(FileLayer& files, const std::string& path);
// Reads a system from standard input, whatever it is, until the system is whole.
Result<LoadedSystem> loadSystemFromStandardInput(FileLayer& files);

// Makes a system that was read whole the one in memory, named `name`, and captures
// every body of it as the reset snapshot.
void adoptLoadedSystem(Model& model, LoadedSystem&& system, const std::string& name);

}  // namespace vantorel

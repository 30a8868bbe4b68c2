#pragma once
// Saving and loading a system without dialogue: the file operations under the Save
// and Load commands and the batch commands.

#include <string>

#include "format/system_file.h"
#include "model/model.h"
#include "platform/files.h"
#include "platform/result.h"

namespace vantorel {

Result<> saveSystem(FileLayer& files, const std::string& path, const SystemToWrite& system);
Result<> saveSystem(FileLayer& files, const std::string& path, const Model& model);
Result<LoadedSystem> loadSystemFile(FileLayer& files, const std::string& path);
// Reads a system from standard input, whatever it is, until the system is whole.
Result<LoadedSystem> loadSystemFromStandardInput(FileLayer& files);

// Makes a system that was read whole the one in memory, named `name`, and captures
// every body of it as the reset snapshot.
void adoptLoadedSystem(Model& model, LoadedSystem&& system, const std::string& name);

}  // namespace vantorel

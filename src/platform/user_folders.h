#pragma once
// The folders of the user a file the program makes for them may go to: the current
// folder, the user's pictures folder and the home folder, as absolute paths.

#include <optional>
#include <string>

namespace vantorel {

// The current folder; "." when the system cannot say.
std::string currentFolder();

// The pictures folder of the XDG user directories: XDG_PICTURES_DIR from the
// environment, else from user-dirs.dirs in XDG_CONFIG_HOME (or ~/.config), with $HOME
// replaced; only a folder that exists and is not the home folder itself.
std::optional<std::string> picturesFolder();

// HOME, when it names a folder.
std::optional<std::string> homeFolder();

}  // namespace vantorel

/*
 * Finds folders by asking the system and the environment, and hands out a home or pictures folder
 * only after stat confirms that it is a directory. The pictures folder takes the longest path: the
 * environment variable first, then a line of the user's configuration file, then the checks common
 * to both. Unset variables and missing files travel as empty strings, which isFolder rejects.
 */
#include "platform/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vantorel {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" as user-dirs.dirs writes it.
std::string picturesLine(const std::string& file, const std::string& home) {
    // A file that cannot be opened yields no lines, so the result is empty, as when the key is
    // absent.
    std::ifstream in(file);
    const std::string key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The 5 is the length of "$HOME": with home /home/ann, "$HOME/Pictures" becomes
        // /home/ann/Pictures.
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        return value;
    }
    return {};
}

}  // namespace

std::string currentFolder() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return ".";
}

std::optional<std::string> homeFolder() {
    const std::string home = environment("HOME");
    if (!isFolder(home)) return std::nullopt;
    return home;
}

std::optional<std::string> picturesFolder() {
    const std::string home = environment("HOME");
    std::string pictures = environment("XDG_PICTURES_DIR");
    // A value in the environment is final: even if it names no folder, the file is not consulted.
    if (pictures.empty()) {
        std::string config = environment("XDG_CONFIG_HOME");
        if (config.empty() && !home.empty()) config = home + "/.config";
        if (!config.empty()) pictures = picturesLine(config + "/user-dirs.dirs", home);
    }
    // The XDG rules make a pictures folder equal to the home folder mean "none".
    if (!isFolder(pictures) || pictures == home || pictures == home + "/") return std::nullopt;
    return pictures;
}

}  // namespace vantorel

#pragma once
// Helpers shared by the tests: temporary directories, whole-file reading and runs of
// the built program.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::testing {

// A fresh empty directory, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Environment variables set (or, with no value, unset) for a test, and put back as
// they were when the object goes.
class Environment {
public:
    Environment() = default;
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    void set(const char* name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The current folder and the environment of the user's folders (HOME, XDG_CONFIG_HOME,
// XDG_PICTURES_DIR) set for a test, and put back as they were when the object goes.
class UserFolders {
public:
    UserFolders(const std::filesystem::path& current, const std::filesystem::path& home);
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

private:
    std::filesystem::path oldCurrent_;
    Environment environment_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string fixturePath(const std::string& name);

// A CSV file as rows of fields, the header first; a line ending in a comma ends in an
// empty field.
std::vector<std::vector<std::string>> csvRows(const std::string& text);

// `s` in single quotes, one word for the shell (s holds no single quote).
std::string quoted(const std::string& s);

// What a run of the built program left: its exit status (-1 when it did not exit
// normally) and what it wrote to standard output and standard error.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs the built program with `arguments` (already quoted for the shell), standard
// input from `input` (none: the shell's), after the shell commands `setup`; both
// outputs are kept in files in `dir`. A run that hangs is ended after two minutes
// (status 124) and fails its test.
ProgramRun runProgram(const std::string& arguments, const TempDir& dir, const std::string& input = "/dev/null",
                      const std::string& setup = "");

}  // namespace vantorel::testing

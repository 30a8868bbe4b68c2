/*
 * Gives tests a private folder, environment and current directory, each undone by a destructor,
 * along with file and CSV helpers. runProgram ties several of these together: it builds one shell
 * command, sends both outputs to files in a TempDir and reads them back once the command has
 * ended.
 */
#include "support/test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantorel::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern afterwards holds the
    // real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken away its own rights to the folder, which would stop the removal. The
    // error code overloads keep a failure from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

Environment::~Environment() {
    // Undone newest first, so a variable set twice ends at its oldest value: A, then B, then C
    // goes back to B and then A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void Environment::set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // gave.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

UserFolders::UserFolders(const std::filesystem::path& current, const std::filesystem::path& home)
    : oldCurrent_(std::filesystem::current_path()) {
    environment_.set("HOME", home.string());
    environment_.set("XDG_CONFIG_HOME", std::nullopt);  // ~/.config, in the test's home
    environment_.set("XDG_PICTURES_DIR", std::nullopt);
    // Comes last: if it throws, the environment_ member is still destroyed and puts the variables
    // back.
    std::filesystem::current_path(current);
}

UserFolders::~UserFolders() {
    std::error_code ignored;
    std::filesystem::current_path(oldCurrent_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string fixturePath(const std::string& name) { return std::string(VANTOREL_FIXTURES) + "/" + name; }

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        // getline gives no cell after a final comma, so "a,b," would yield two fields; this adds
        // the third. A blank line gives a row with no fields.
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

ProgramRun runProgram(const std::string& arguments, const TempDir& dir, const std::string& input,
                      const std::string& setup) {
    const std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
    // Only a space follows setup, so it must be variable assignments or end with its own
    // separator.
    const std::string command = setup + " timeout 120 " + quoted(VANTOREL_BINARY) + " " + arguments +
                                (input.empty() ? "" : " <" + quoted(input)) + " >" + quoted(outPath) + " 2>" +
                                quoted(errPath);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outPath), readFile(errPath)};
}

}  // namespace vantorel::testing

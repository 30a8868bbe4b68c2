#pragma once
// Helpers shared by the tests: temporary directories and whole-file reading.

#include <filesystem>
#include <string>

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

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string fixturePath(const std::string& name);

}  // namespace vantorel::testing
